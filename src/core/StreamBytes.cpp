/*
 * Measures what is left by seeking to the end and back, then reads it as one block, falling back
 * to byte-wise reading when the size is unknown.
 */
#include "core/StreamBytes.hpp"

#include <iterator>

namespace stuntline {

void readRest(std::istream& in, std::vector<unsigned char>& out) {
  const std::streampos at = in.tellg();
  in.seekg(0, std::ios::end);
  const std::streampos end = in.tellg();
  in.seekg(at);
  if (at < 0 || end < at || !in) {  // a stream that cannot tell its size
    in.clear();
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return;
  }
  out.resize(static_cast<std::size_t>(end - at));
  in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(out.size()));
  // Trims the buffer to what arrived if the read fell short.
  out.resize(static_cast<std::size_t>(in.gcount()));
}

}  // namespace stuntline
