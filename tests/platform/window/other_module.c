/* Shared objects that stand where blax-window.so belongs and are not this build's window
   module: one of another build (BLAX_OTHER_KEY), one without the entry points (neither
   define), one that needs a library which is not there (BLAX_NEEDS_GONE). */

#ifdef BLAX_NEEDS_GONE
int blax_gone_library(void);
int blax_calls_gone(void) { return blax_gone_library(); }
#endif

#ifdef BLAX_OTHER_KEY
const char* blax_window_module_key(void) { return "0.9 another build"; }
void* blax_window_module_open(void* options, void* unavailable) {
  (void)options;
  (void)unavailable;
  return 0;
}
#else
int blax_not_a_window_module(void) { return 0; }
#endif
