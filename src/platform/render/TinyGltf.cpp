// The one translation unit that compiles tinygltf's implementation (the build defines
// TINYGLTF_NO_STB_IMAGE and TINYGLTF_NO_STB_IMAGE_WRITE: the model loader decodes images
// itself, after checking the bytes they come from).
#define TINYGLTF_IMPLEMENTATION
#include <tiny_gltf.h>
