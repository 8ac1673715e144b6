/* Preloaded into a game (LD_PRELOAD) by bench/xmoto-compare: notes the wall-clock time of
   the game's first buffer swap, the first frame it shows, in the file named by
   FIRST_FRAME_FILE, and with FIRST_FRAME_EXIT=1 ends the process right after that swap.
   Covers SDL 2 (SDL_GL_SwapWindow) and SDL 1.2 (SDL_GL_SwapBuffers) games alike. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

static int swapped = 0;

static void note_first_swap(void) {
  if (swapped++) return;
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  const char* path = getenv("FIRST_FRAME_FILE");
  FILE* out = path ? fopen(path, "w") : NULL;
  if (out) {
    fprintf(out, "%lld.%09ld\n", (long long)now.tv_sec, now.tv_nsec);
    fclose(out);
  }
}

static void maybe_exit(void) {
  const char* e = getenv("FIRST_FRAME_EXIT");
  if (swapped == 1 && e && e[0] == '1') _exit(0);
}

void SDL_GL_SwapWindow(void* window) {
  static void (*real)(void*) = NULL;
  if (!real) real = (void (*)(void*))dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
  real(window);
  note_first_swap();
  maybe_exit();
}

void SDL_GL_SwapBuffers(void) {
  static void (*real)(void) = NULL;
  if (!real) real = (void (*)(void))dlsym(RTLD_NEXT, "SDL_GL_SwapBuffers");
  real();
  note_first_swap();
  maybe_exit();
}
