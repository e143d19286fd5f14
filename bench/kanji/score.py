#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Scores converted print against the bench's reference print.

    python3 bench/kanji/score.py OUTPUT [REFERENCE]

OUTPUT has one sentence a line (UTF-8), in the order of REFERENCE, which is
sentences.tsv (its first column) by default or a file of one sentence a line.
Characters right: 1 - (edit distance summed over the set) / (reference
characters summed over the set); the distance is Levenshtein's over code
points, with insertions, deletions and substitutions costing 1. Spaces are
not counted on either side. Sentences right: those that match exactly.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def read_reference(path):
    with open(path, encoding="utf-8") as f:
        lines = [line.rstrip("\r\n") for line in f]
    if path.endswith(".tsv"):
        return [line.split("\t")[0] for line in lines if line and not line.startswith("#")]
    return lines


def distance(a, b):
    previous = list(range(len(b) + 1))
    for i, ca in enumerate(a, start=1):
        current = [i]
        for j, cb in enumerate(b, start=1):
            current.append(min(previous[j] + 1, current[j - 1] + 1,
                               previous[j - 1] + (ca != cb)))
        previous = current
    return previous[-1]


def score(outputs, references):
    if len(outputs) != len(references):
        raise SystemExit("%d output lines for %d sentences" % (len(outputs), len(references)))
    total = wrong = exact = 0
    for out, ref in zip(outputs, references):
        out = out.replace(" ", "").replace("\u3000", "")
        ref = ref.replace(" ", "").replace("\u3000", "")
        total += len(ref)
        wrong += distance(out, ref)
        exact += out == ref
    return 1 - wrong / total, exact, len(references)


def main():
    if len(sys.argv) < 2:
        raise SystemExit(__doc__)
    reference = sys.argv[2] if len(sys.argv) > 2 else os.path.join(HERE, "sentences.tsv")
    with open(sys.argv[1], encoding="utf-8") as f:
        outputs = [line.rstrip("\r\n") for line in f]
    chars, exact, count = score(outputs, read_reference(reference))
    print("characters right: %.1f %%   sentences right: %d of %d (%.1f %%)"
          % (100 * chars, exact, count, 100 * exact / count))


if __name__ == "__main__":
    main()
