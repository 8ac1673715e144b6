// Little-endian byte writing and length-checked reading for the wire format. The reader
// never reads past its end: a short or overlong field sets a fault with the offset and
// what was being read, and every later read returns zero.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace stuntline::net {

class ByteWriter {
 public:
  ByteWriter() = default;
  // Writes into `storage` from its start, keeping its capacity (a buffer used again).
  explicit ByteWriter(std::vector<std::uint8_t> storage) : bytes_(std::move(storage)) { bytes_.clear(); }
  void u8(std::uint8_t v) { bytes_.push_back(v); }
  void u16(std::uint16_t v);
  void u32(std::uint32_t v);
  void i32(std::int32_t v) { u32(static_cast<std::uint32_t>(v)); }
  void f32(float v);
  void f64(double v);
  void boolean(bool v) { u8(v ? 1 : 0); }
  // A u16 length and the bytes.
  void string(std::string_view s);
  // The bytes as they are, with no length.
  void raw(std::span<const std::uint8_t> bytes) { bytes_.insert(bytes_.end(), bytes.begin(), bytes.end()); }
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }
  std::vector<std::uint8_t> take() { return std::move(bytes_); }

 private:
  std::vector<std::uint8_t> bytes_;
};

class ByteReader {
 public:
  explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::uint8_t u8(std::string_view what);
  std::uint16_t u16(std::string_view what);
  std::uint32_t u32(std::string_view what);
  std::int32_t i32(std::string_view what) { return static_cast<std::int32_t>(u32(what)); }
  float f32(std::string_view what);
  double f64(std::string_view what);
  // 0 or 1; anything else is a fault.
  bool boolean(std::string_view what);
  // At most maxBytes bytes; longer is a fault.
  std::string string(std::string_view what, std::size_t maxBytes);

  void fail(std::string message);
  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  std::size_t offset() const { return offset_; }
  std::size_t remaining() const { return ok() ? bytes_.size() - offset_ : 0; }

 private:
  bool need(std::size_t n, std::string_view what);
  std::span<const std::uint8_t> bytes_;
  std::size_t offset_ = 0;
  std::string error_;
};

}  // namespace stuntline::net
