/* A library that a module in the test needs, and that the loader cannot find. */
int blax_gone_library(void) { return 0; }
