// SPDX-License-Identifier: GPL-3.0-or-later
// The libkkc engine lives in a module of its own, loaded only when a run
// converts to kanji-kana print, so that the many libraries libkkc brings
// (GLib, Gee, JSON-GLib and more) cost nothing to every other run. This is
// the module's C interface; a C++ exception never crosses it.
#ifndef KVT_KANJI_KKC_MODULE_ABI_H_
#define KVT_KANJI_KKC_MODULE_ABI_H_

#ifdef __cplusplus
extern "C" {
#endif

// The module's file name, found beside the program or library that loads it,
// else in the folder where it is installed.
#define KVT_KKC_MODULE_FILE "kvt-kkc.so"
// Bumped when the functions below change.
#define KVT_KKC_MODULE_VERSION 2

struct kvt_kkc_engine;
struct kvt_kkc_lexicon;

// KVT_KKC_MODULE_VERSION of the module.
int kvt_kkc_module_version(void);
// Loads the language model `model`. On failure returns NULL and sets *error
// to the reason (UTF-8, to be freed with kvt_kkc_free).
struct kvt_kkc_engine* kvt_kkc_open(const char* model, char** error);
// The print of one sentence (UTF-8 hiragana of `size` bytes; spaces keep
// parts apart), to be freed with kvt_kkc_free; on failure NULL and *error.
// Safe to call from several threads on one engine.
char* kvt_kkc_convert(struct kvt_kkc_engine* engine, const char* hiragana, unsigned long size,
                      unsigned long* printSize, char** error);
void kvt_kkc_close(struct kvt_kkc_engine* engine);
void kvt_kkc_free(void* text);

// The unigrams of the language model `model`, looked up by reading. On
// failure returns NULL and sets *error as kvt_kkc_open does.
struct kvt_kkc_lexicon* kvt_kkc_lexicon_open(const char* model, char** error);
// 1 with *cost, the log10 probability of the likeliest word whose reading is
// `hiragana` (UTF-8 of `size` bytes); 0 when no word is read so or the text
// is not UTF-8. Safe to call from several threads on one lexicon.
int kvt_kkc_lexicon_likeliest(struct kvt_kkc_lexicon* lexicon, const char* hiragana,
                              unsigned long size, double* cost);
void kvt_kkc_lexicon_close(struct kvt_kkc_lexicon* lexicon);

#ifdef __cplusplus
}
#endif

#endif  // KVT_KANJI_KKC_MODULE_ABI_H_
