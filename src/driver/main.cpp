#include "driver/driver.h"

int main(int argc, char** argv) { return kvt::runKvt(argc, argv); }
