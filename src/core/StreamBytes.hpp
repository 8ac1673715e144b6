// The rest of an input stream's bytes, read in one go when the stream can tell how many
// there are (a file), rather than a byte at a time through a stream iterator.
#pragma once

#include <istream>
#include <vector>

namespace stuntline {

// Replaces `out` with the bytes from the stream's position to its end.
void readRest(std::istream& in, std::vector<unsigned char>& out);

}  // namespace stuntline
