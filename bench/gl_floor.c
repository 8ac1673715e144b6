// The least memory a program that draws with OpenGL costs on this machine's renderer: a
// 1280 x 720 window with a GL 3.3 core context that only clears, or (with "draw") one lit, textured,
// depth-tested triangle a frame from a compiled shader, for 300 frames; prints the peak
// resident memory. With a software renderer the driver's code and its shader compiler
// are most of it, so this is the floor under the game's own figure. Run by bench/gl-floor.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL2/SDL.h>
#include <stdio.h>
#include <string.h>
#include <sys/resource.h>
static const char* vs =
    "#version 330 core\nlayout(location=0) in vec3 p; out vec2 uv; out float lit;\n"
    "uniform mat4 m; void main(){ uv=p.xy; lit=max(dot(normalize(p), vec3(0,1,0)),0.0); "
    "gl_Position=m*vec4(p,1.0);}";
static const char* fs =
    "#version 330 core\nin vec2 uv; in float lit; uniform sampler2D t; out vec4 o;\n"
    "void main(){ o = texture(t, uv) * (0.4 + lit); }";
int main(int argc, char** argv) {
  const int draw = argc > 1 && strcmp(argv[1], "draw") == 0;
  SDL_Init(SDL_INIT_VIDEO);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_Window* w = SDL_CreateWindow("bare", 0, 0, 1280, 720, SDL_WINDOW_OPENGL);
  SDL_GLContext c = SDL_GL_CreateContext(w);
  if (draw) {  // the program, its triangle and texture: none for a window that only clears
    GLuint v = glCreateShader(GL_VERTEX_SHADER), f = glCreateShader(GL_FRAGMENT_SHADER),
           p = glCreateProgram();
    glShaderSource(v, 1, &vs, NULL);
    glCompileShader(v);
    glShaderSource(f, 1, &fs, NULL);
    glCompileShader(f);
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    glUseProgram(p);
    float tri[] = {-1, -1, 0, 1, -1, 0, 0, 1, 0};
    GLuint vao, vbo, tex;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof tri, tri, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, 0);
    static unsigned char px[256 * 256 * 4];
    for (int i = 0; i < (int)sizeof px; ++i) px[i] = (unsigned char)(i * 7);
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 256, 256, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    glUniformMatrix4fv(glGetUniformLocation(p, "m"), 1, GL_FALSE, m);
    glEnable(GL_DEPTH_TEST);
  }
  for (int i = 0; i < 300; ++i) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (draw) glDrawArrays(GL_TRIANGLES, 0, 3);
    SDL_GL_SwapWindow(w);
  }
  struct rusage u;
  getrusage(RUSAGE_SELF, &u);
  printf("%s: peak RSS %.1f MB\n", draw ? "one textured triangle a frame" : "a window that only clears",
         u.ru_maxrss / 1024.0);
  SDL_GL_DeleteContext(c);
  SDL_DestroyWindow(w);
  SDL_Quit();
  return 0;
}
