/*
 * Writes numbers low byte first by shifting, so the result does not depend on the processor's own
 * byte order, and reads them back the same way. Floating-point values travel as their bit
 * patterns. Reads check their whole length through need() before the offset moves, and the first
 * fault sticks, so a caller can read a run of fields and test ok() once at the end.
 */
#include "platform/net/ByteCodec.hpp"

#include <bit>
#include <cstring>

namespace stuntline::net {

void ByteWriter::u16(std::uint16_t v) {
  u8(static_cast<std::uint8_t>(v));
  u8(static_cast<std::uint8_t>(v >> 8));
}

void ByteWriter::u32(std::uint32_t v) {
  for (int i = 0; i < 4; ++i) u8(static_cast<std::uint8_t>(v >> (8 * i)));
}

void ByteWriter::f32(float v) { u32(std::bit_cast<std::uint32_t>(v)); }

void ByteWriter::f64(double v) {
  const auto bits = std::bit_cast<std::uint64_t>(v);
  for (int i = 0; i < 8; ++i) u8(static_cast<std::uint8_t>(bits >> (8 * i)));
}

void ByteWriter::string(std::string_view s) {
  // Longer text is cut to 65535 bytes without a report, which keeps the length prefix and the
  // bytes after it in agreement.
  const auto n = static_cast<std::uint16_t>(s.size() > 0xffff ? 0xffff : s.size());
  u16(n);
  bytes_.insert(bytes_.end(), s.begin(), s.begin() + n);
}

void ByteReader::fail(std::string message) {
  // Later faults are usually consequences of the first, so only that one is kept. The message must
  // not be empty, because ok() tests for exactly that.
  if (error_.empty()) error_ = std::move(message);
}

bool ByteReader::need(std::size_t n, std::string_view what) {
  if (!ok()) return false;
  // The offset never passes the end, so this subtraction cannot wrap, whereas adding n to the
  // offset could.
  if (bytes_.size() - offset_ < n) {
    fail("truncated at byte " + std::to_string(offset_) + " reading " + std::string(what));
    return false;
  }
  return true;
}

std::uint8_t ByteReader::u8(std::string_view what) {
  if (!need(1, what)) return 0;
  return bytes_[offset_++];
}

std::uint16_t ByteReader::u16(std::string_view what) {
  if (!need(2, what)) return 0;
  const auto v = static_cast<std::uint16_t>(bytes_[offset_] | (bytes_[offset_ + 1] << 8));
  offset_ += 2;
  return v;
}

std::uint32_t ByteReader::u32(std::string_view what) {
  if (!need(4, what)) return 0;
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(bytes_[offset_ + i]) << (8 * i);
  offset_ += 4;
  return v;
}

float ByteReader::f32(std::string_view what) { return std::bit_cast<float>(u32(what)); }

double ByteReader::f64(std::string_view what) {
  if (!need(8, what)) return 0;
  std::uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v |= static_cast<std::uint64_t>(bytes_[offset_ + i]) << (8 * i);
  offset_ += 8;
  return std::bit_cast<double>(v);
}

bool ByteReader::boolean(std::string_view what) {
  const std::size_t at = offset_;
  const std::uint8_t v = u8(what);
  if (v > 1)
    fail("bad bool " + std::to_string(v) + " at byte " + std::to_string(at) + " in " + std::string(what));
  return v == 1;
}

std::string ByteReader::string(std::string_view what, std::size_t maxBytes) {
  const std::size_t at = offset_;
  const std::uint16_t n = u16(what);
  if (!ok()) return {};
  // Tested before need(), so an overlong field is reported as such even when its bytes are also
  // cut short.
  if (n > maxBytes) {
    fail(std::string(what) + " of " + std::to_string(n) + " bytes at byte " + std::to_string(at) +
         " is over the limit of " + std::to_string(maxBytes));
    return {};
  }
  if (!need(n, what)) return {};
  std::string s(reinterpret_cast<const char*>(bytes_.data() + offset_), n);
  offset_ += n;
  return s;
}

}  // namespace stuntline::net
