/* Preloaded into a game (LD_PRELOAD): counts the triangles and draw calls of every frame
   shown and writes one line a frame, "FRAME DRAWS TRIANGLES MILLISECONDS", to the file
   named by DRAW_COUNT_FILE (the last: the wall time since the frame before, so a scene
   load's frozen frame shows as one long one). What the frame costs the software renderer
   follows its triangles, so this tells what a change to the meshes saved, counted from
   the draws the game made.
   Only glDrawElements and glDrawArrays with GL_TRIANGLES are counted (all the game uses).
     cc -shared -fPIC -O2 -o /tmp/draw_count.so bench/draw_count_shim.c -ldl
     DRAW_COUNT_FILE=/tmp/draws.txt LD_PRELOAD=/tmp/draw_count.so GAME ... */
#define _GNU_SOURCE
#include <GL/gl.h>
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static long frame = 0, draws = 0, triangles = 0;
static FILE* out = NULL;
static double last_ms = -1;

static double now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec * 1e3 + (double)t.tv_nsec * 1e-6;
}

static void count(GLenum mode, GLsizei n) {
  ++draws;
  if (mode == GL_TRIANGLES) triangles += n / 3;
}

void glDrawElements(GLenum mode, GLsizei n, GLenum type, const void* indices) {
  static void (*real)(GLenum, GLsizei, GLenum, const void*) = NULL;
  if (!real) real = (void (*)(GLenum, GLsizei, GLenum, const void*))dlsym(RTLD_NEXT, "glDrawElements");
  count(mode, n);
  real(mode, n, type, indices);
}

void glDrawArrays(GLenum mode, GLint first, GLsizei n) {
  static void (*real)(GLenum, GLint, GLsizei) = NULL;
  if (!real) real = (void (*)(GLenum, GLint, GLsizei))dlsym(RTLD_NEXT, "glDrawArrays");
  count(mode, n);
  real(mode, first, n);
}

void SDL_GL_SwapWindow(void* window) {
  static void (*real)(void*) = NULL;
  if (!real) real = (void (*)(void*))dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
  if (!out) {
    const char* path = getenv("DRAW_COUNT_FILE");
    out = path ? fopen(path, "w") : stderr;
  }
  real(window);
  const double now = now_ms();
  fprintf(out, "%ld %ld %ld %.2f\n", frame++, draws, triangles, last_ms < 0 ? 0.0 : now - last_ms);
  fflush(out);
  draws = triangles = 0;
  last_ms = now;
}
