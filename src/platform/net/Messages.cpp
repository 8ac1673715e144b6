// The wire format of the room service: the names of the message kinds, printable names,
// the two field archives and the one layout of every message kind that both follow.
//
// Sections, in order:
//   1. Message kinds    names and numbers, from the lists in Messages.hpp
//   2. Printable names  the check for nicks, room names, keys and call names
//   3. Field writer     each field kind of docs/net-wire-format.md, written
//   4. Field reader     each field kind read back, with every length and range checked
//   5. Layouts          one description per message kind, in wire order
//   6. Encode, decode   the header, the body by its layout, the whole-message checks
#include "platform/net/Messages.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>

#include "platform/net/ByteCodec.hpp"

namespace stuntline::net {

namespace {

using L = WireLimits;

// --- 1. Message kinds ------------------------------------------------------------------

struct Kind {
  MessageType type;
  const char* logName;
  bool fromClient;
};

constexpr Kind kKinds[] = {
#define STUNTLINE_NET_CLIENT_KIND(type, number, logName) {MessageType::type, logName, true},
#define STUNTLINE_NET_SERVER_KIND(type, number, logName) {MessageType::type, logName, false},
    STUNTLINE_NET_CLIENT_MESSAGES(STUNTLINE_NET_CLIENT_KIND)
        STUNTLINE_NET_SERVER_MESSAGES(STUNTLINE_NET_SERVER_KIND)
#undef STUNTLINE_NET_CLIENT_KIND
#undef STUNTLINE_NET_SERVER_KIND
};

// Each number names one kind, and a client kind is told from a server kind by its number
// alone (below 64 or not), as docs/net-wire-format.md numbers them.
constexpr bool numbersAreSound() {
  for (std::size_t i = 0; i < std::size(kKinds); ++i) {
    if (kKinds[i].fromClient != (static_cast<std::uint8_t>(kKinds[i].type) < 64)) return false;
    for (std::size_t j = 0; j < i; ++j)
      if (kKinds[i].type == kKinds[j].type) return false;
  }
  return true;
}
static_assert(numbersAreSound(), "message kinds share a wire number or sit in the other side's range");

const Kind* kindOf(std::uint8_t number) {
  const auto* it = std::find_if(std::begin(kKinds), std::end(kKinds),
                                [&](const Kind& k) { return static_cast<std::uint8_t>(k.type) == number; });
  return it == std::end(kKinds) ? nullptr : it;
}

}  // namespace

const char* messageTypeName(MessageType type) {
  const Kind* k = kindOf(static_cast<std::uint8_t>(type));
  return k ? k->logName : "unknown";
}

std::optional<MessageType> messageTypeOf(std::uint8_t number) {
  const Kind* k = kindOf(number);
  if (!k) return std::nullopt;
  return k->type;
}

bool isClientMessage(MessageType type) {
  const Kind* k = kindOf(static_cast<std::uint8_t>(type));
  return k && k->fromClient;
}

std::size_t maxMessageBytes(MessageType type) {
  switch (type) {
    case MessageType::RemoteCall:
    case MessageType::Instantiate:
    case MessageType::State:
    case MessageType::BikeState:
      return L::kMaxRelayedBytes;
    default:
      return L::kMaxMessageBytes;
  }
}

// --- 2. Printable names ----------------------------------------------------------------

namespace {

// Characters that draw nothing but change how the text around them is drawn: the
// direction marks, embeddings, overrides and isolates, which can show a name reversed or
// make it look like another, and the zero-width spaces and joiners, which make two names
// that read alike differ or a name read as nothing at all.
bool isInvisibleFormatting(std::uint32_t cp) {
  return (cp >= 0x202a && cp <= 0x202e) || (cp >= 0x2066 && cp <= 0x2069) || cp == 0x200e || cp == 0x200f ||
         cp == 0x061c || (cp >= 0x200b && cp <= 0x200d) || cp == 0x2060 || cp == 0xfeff;
}

}  // namespace

bool isPrintableName(std::string_view s, bool allowEmpty) {
  if (s.empty()) return allowEmpty;
  std::size_t chars = 0;
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::uint32_t cp = 0;
    std::size_t len = 0;
    if (c < 0x80)
      cp = c, len = 1;
    else if ((c & 0xe0) == 0xc0)
      cp = c & 0x1f, len = 2;
    else if ((c & 0xf0) == 0xe0)
      cp = c & 0x0f, len = 3;
    else if ((c & 0xf8) == 0xf0)
      cp = c & 0x07, len = 4;
    else
      return false;
    if (i + len > s.size()) return false;
    for (std::size_t k = 1; k < len; ++k) {
      const auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xc0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3f);
    }
    // Overlong forms, surrogates and values past Unicode are not text.
    static constexpr std::uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[len] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return false;
    if (cp < 0x20 || (cp >= 0x7f && cp < 0xa0)) return false;  // control characters
    if (isInvisibleFormatting(cp)) return false;
    i += len;
    if (++chars > L::kMaxNameChars) return false;
  }
  return true;
}

std::string clipText(std::string_view s, std::size_t maxBytes) {
  if (s.size() <= maxBytes) return std::string(s);
  std::size_t end = maxBytes;
  // Back off continuation bytes so that no sequence is cut in two.
  while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xc0) == 0x80) --end;
  return std::string(s.substr(0, end));
}

std::string toPrintableName(std::string_view s) {
  std::string out;
  std::size_t chars = 0;
  for (std::size_t i = 0; i < s.size() && chars < L::kMaxNameChars;) {
    // Try the longest sequence a lead byte announces; keep it when it is printable.
    const auto c = static_cast<unsigned char>(s[i]);
    const std::size_t len = c < 0x80             ? 1
                            : (c & 0xe0) == 0xc0 ? 2
                            : (c & 0xf0) == 0xe0 ? 3
                            : (c & 0xf8) == 0xf0 ? 4
                                                 : 1;
    const std::string_view one = s.substr(i, len);
    if (one.size() == len && isPrintableName(one)) {
      out += one;
      ++chars;
      i += len;
    } else {
      ++i;
    }
  }
  return out;
}

namespace {

// Whether an empty text or name is a value of the field or a fault.
enum class MayBeEmpty : bool { No, Yes };

// --- 3. Field writer -------------------------------------------------------------------

// Writes each field as docs/net-wire-format.md lays it out. The limits a layout names are
// the reader's to check; the writer puts down what it is given.
class FieldWriter {
 public:
  void u8(std::uint8_t v, std::string_view) { w_.u8(v); }
  void u8In(std::uint8_t v, std::string_view, std::size_t, std::size_t) { w_.u8(v); }
  void u16(std::uint16_t v, std::string_view) { w_.u16(v); }
  void i32(std::int32_t v, std::string_view) { w_.i32(v); }
  void boolean(bool v, std::string_view) { w_.boolean(v); }
  void f32(float v, std::string_view, float) { w_.f32(v); }
  void f64(double v, std::string_view) { w_.f64(v); }
  void text(const std::string& s, std::string_view, std::size_t, MayBeEmpty) { w_.string(s); }
  void name(const std::string& s, std::string_view, MayBeEmpty) { w_.string(s); }

  void packed(const PackedState& bytes) { w_.raw(bytes); }

  void value(const NetValue& v) {
    w_.u8(static_cast<std::uint8_t>(tagOf(v)));
    std::visit(
        [&](const auto& x) {
          using T = std::decay_t<decltype(x)>;
          if constexpr (std::is_same_v<T, std::int32_t>)
            w_.i32(x);
          else if constexpr (std::is_same_v<T, float>)
            w_.f32(x);
          else if constexpr (std::is_same_v<T, double>)
            w_.f64(x);
          else if constexpr (std::is_same_v<T, bool>)
            w_.boolean(x);
          else
            w_.string(x);
        },
        v);
  }

  // A u8 count, then each item as `each` writes it.
  template <class T, class Each>
  void list(const std::vector<T>& items, std::string_view, std::size_t, Each each) {
    w_.u8(static_cast<std::uint8_t>(items.size()));
    for (const T& item : items) each(item);
  }

  std::vector<std::uint8_t> take() { return w_.take(); }

 private:
  ByteWriter w_;
};

// --- 4. Field reader -------------------------------------------------------------------

// Reads each field back and checks it against the limits the layout names. After the
// first fault every later read gives zero and the fault stays the one reported.
class FieldReader {
 public:
  explicit FieldReader(ByteReader& r) : r_(r) {}

  void u8(std::uint8_t& v, std::string_view what) { v = r_.u8(what); }

  void u8In(std::uint8_t& v, std::string_view what, std::size_t lo, std::size_t hi) {
    v = r_.u8(what);
    if (r_.ok() && (v < lo || v > hi))
      r_.fail(std::string(what) + " " + std::to_string(v) + " is outside " + std::to_string(lo) + ".." +
              std::to_string(hi));
  }

  void u16(std::uint16_t& v, std::string_view what) { v = r_.u16(what); }
  void i32(std::int32_t& v, std::string_view what) { v = r_.i32(what); }
  void boolean(bool& v, std::string_view what) { v = r_.boolean(what); }

  // Finite and at most `limit` (a whole number) either side of zero.
  void f32(float& v, std::string_view what, float limit) {
    const std::size_t at = r_.offset();
    v = r_.f32(what);
    if (r_.ok() && (!std::isfinite(v) || std::fabs(v) > limit))
      r_.fail(std::string(what) + " at byte " + std::to_string(at) + " is out of range (not finite or past " +
              std::to_string(static_cast<long>(limit)) + ")");
  }

  // Every f64 on the wire is a clock reading, and finite.
  void f64(double& v, std::string_view what) {
    v = r_.f64(what);
    if (r_.ok() && !std::isfinite(v)) r_.fail(std::string(what) + " is not finite");
  }

  void text(std::string& s, std::string_view what, std::size_t maxBytes, MayBeEmpty empty) {
    s = r_.string(what, maxBytes);
    if (r_.ok() && s.empty() && empty == MayBeEmpty::No) r_.fail("empty " + std::string(what));
  }

  void name(std::string& s, std::string_view what, MayBeEmpty empty) {
    const std::size_t at = r_.offset();
    s = r_.string(what, L::kMaxNameBytes);
    if (r_.ok() && !isPrintableName(s, empty == MayBeEmpty::Yes))
      r_.fail(std::string(what) + " at byte " + std::to_string(at) + " is not a printable name of 1.." +
              std::to_string(L::kMaxNameChars) + " characters");
  }

  // The bytes of a compact state, as they came: the game reads them.
  void packed(PackedState& bytes) {
    for (std::uint8_t& b : bytes) b = r_.u8("compact state");
  }

  void value(NetValue& v) {
    const std::size_t at = r_.offset();
    switch (static_cast<ValueTag>(r_.u8("value tag"))) {
      case ValueTag::Int32:
        v = r_.i32("int value");
        return;
      case ValueTag::Float32:
        v = r_.f32("float value");
        return;
      case ValueTag::Float64:
        v = r_.f64("double value");
        return;
      case ValueTag::Bool:
        v = r_.boolean("bool value");
        return;
      case ValueTag::String:
        v = r_.string("string value", L::kMaxStringValueBytes);
        return;
    }
    if (r_.ok()) r_.fail("unknown value tag at byte " + std::to_string(at));
  }

  // A u8 count of at most maxItems, then each item as `each` reads it.
  template <class T, class Each>
  void list(std::vector<T>& items, std::string_view countName, std::size_t maxItems, Each each) {
    const std::size_t n = r_.u8(countName);
    if (n > maxItems)
      r_.fail(std::string(countName) + " " + std::to_string(n) + " is over the limit of " +
              std::to_string(maxItems));
    items.clear();
    for (std::size_t i = 0; i < n && r_.ok(); ++i) each(items.emplace_back());
  }

 private:
  ByteReader& r_;
};

// --- 5. Layouts ------------------------------------------------------------------------

// The field kinds made of others (`values`, `props`, `pose` in docs/net-wire-format.md).
template <class Fields, class Values>
void values(Fields& f, Values& v) {
  f.list(v, "value count", L::kMaxValues, [&](auto& one) { f.value(one); });
}

template <class Fields, class Table>
void properties(Fields& f, Table& t) {
  f.list(t, "property count", L::kMaxProperties, [&](auto& entry) {
    f.name(entry.first, "property key", MayBeEmpty::No);
    f.value(entry.second);
  });
}

template <class Fields, class M>
void pose(Fields& f, M& m) {
  for (auto& p : m.position) f.f32(p, "position", 1e7f);
  for (auto& q : m.rotation) f.f32(q, "rotation", 2.f);
}

template <class Fields, class M>
void room(Fields& f, M& m) {
  f.name(m.name, "room name", MayBeEmpty::No);
  f.u8In(m.maxPlayers, "max players", 1, L::kMaxRoomPlayers);
  f.boolean(m.visible, "visible");
  f.boolean(m.open, "open");
}

// The body of every message kind, field by field in wire order, after the two header
// bytes. `M` is Message when reading and const Message when writing; FieldWriter and
// FieldReader both follow this one description, so the two directions cannot part. A
// relay is the sender's actor in front of the body of the request it relays.
template <class Fields, class M>
void layout(Fields& f, M& m) {
  using T = MessageType;
  switch (m.type) {
    case T::JoinLobby:
    case T::JoinRandom:
    case T::LeaveRoom:
    case T::LobbyJoined:
    case T::RandomJoinFailed:
    case T::LeftRoom:
      break;  // no body
    case T::Hello:
    case T::SetNick:
      f.name(m.name, "nick name", MayBeEmpty::Yes);
      break;
    case T::JoinNamed:
    case T::RoomCreated:
      f.name(m.name, "room name", MayBeEmpty::No);
      break;
    case T::CreateRoom:
      room(f, m);
      break;
    case T::SetProperties:
    case T::PropertiesChanged:
      f.i32(m.actor, "actor");
      properties(f, m.properties);
      break;
    case T::RemoteCallRelay:
      f.i32(m.actor, "sender actor");
      [[fallthrough]];
    case T::RemoteCall:
      f.i32(m.identity, "identity");
      f.name(m.name, "call name", MayBeEmpty::No);
      values(f, m.values);
      break;
    case T::Instantiated:
      f.i32(m.actor, "owner actor");
      [[fallthrough]];
    case T::Instantiate:
      f.text(m.name, "template name", L::kMaxTemplateBytes, MayBeEmpty::No);
      f.i32(m.identity, "identity");
      f.u8In(m.count, "identity count", 1, L::kMaxIdentitiesPerObject);
      pose(f, m);
      break;
    case T::Destroy:
    case T::Destroyed:
      f.i32(m.identity, "identity");
      break;
    case T::StateRelay:
      f.i32(m.actor, "sender actor");
      [[fallthrough]];
    case T::State:
      f.i32(m.identity, "identity");
      values(f, m.values);
      break;
    case T::BikeStateRelay:
      f.i32(m.actor, "sender actor");
      [[fallthrough]];
    case T::BikeState:
      f.i32(m.identity, "identity");
      f.packed(m.packed);
      break;
    case T::ClockRequest:
    case T::Welcome:
      f.f64(m.time, "time");
      break;
    case T::RoomJoined:
      room(f, m);
      f.i32(m.actor, "actor");
      f.i32(m.host, "host");
      f.list(m.players, "player count", L::kMaxRoomPlayers, [&](auto& p) {
        f.i32(p.actor, "player actor");
        f.name(p.nick, "player nick", MayBeEmpty::Yes);
        properties(f, p.properties);
      });
      break;
    case T::CreateFailed:
    case T::JoinFailed:
      f.text(m.reason, "reason", L::kMaxReasonBytes, MayBeEmpty::Yes);
      break;
    case T::PlayerEntered:
    case T::NickChanged:
      f.i32(m.actor, "actor");
      f.name(m.name, "nick name", MayBeEmpty::Yes);
      break;
    case T::PlayerLeft:
    case T::HostChanged:
      f.i32(m.actor, "actor");
      break;
    case T::ClockReply:
      f.f64(m.time, "time");
      f.f64(m.serverTime, "server time");
      break;
    case T::Redirect:
      f.text(m.address, "address", L::kMaxAddressBytes, MayBeEmpty::No);
      f.u16(m.port, "port");
      break;
    case T::Refused:
      f.u8(m.refusedType, "refused type");
      f.text(m.reason, "reason", L::kMaxReasonBytes, MayBeEmpty::Yes);
      break;
  }
}

}  // namespace

// --- 6. Encode, decode -----------------------------------------------------------------

std::size_t propertiesWireBytes(const PropertyTable& table) {
  // The sizes come from the writer itself, so they cannot part from the layout.
  FieldWriter f;
  properties(f, table);
  return f.take().size();
}

std::size_t maxPlayerPropertyBytes(std::size_t maxPlayers) {
  // RoomJoined: header, room name, max players, visible, open, your actor, host actor,
  // player count; then per player its actor, its nick and its properties.
  constexpr std::size_t kNameField = 2 + L::kMaxNameBytes;
  constexpr std::size_t kFixed = 2 + kNameField + 1 + 1 + 1 + 4 + 4 + 1;
  constexpr std::size_t kPerPlayer = 4 + kNameField;
  const std::size_t players = std::clamp<std::size_t>(maxPlayers, 1, L::kMaxRoomPlayers);
  return (L::kMaxMessageBytes - kFixed) / players - kPerPlayer;
}

std::vector<std::uint8_t> encode(const Message& m) {
  FieldWriter f;
  f.u8(kWireVersion, "version");
  f.u8(static_cast<std::uint8_t>(m.type), "message type");
  layout(f, m);
  return f.take();
}

DecodeResult decode(std::span<const std::uint8_t> bytes) {
  DecodeResult out;
  if (bytes.size() > L::kMaxMessageBytes) {
    out.error = "message of " + std::to_string(bytes.size()) + " bytes is over the limit of " +
                std::to_string(L::kMaxMessageBytes);
    return out;
  }
  ByteReader r(bytes);
  const std::uint8_t version = r.u8("version");
  const std::uint8_t number = r.u8("message type");
  if (!r.ok()) {
    out.error = r.error();
    return out;
  }
  if (version != kWireVersion) {
    out.error = "wire version " + std::to_string(version) + ", expected " + std::to_string(kWireVersion);
    return out;
  }
  const std::optional<MessageType> type = messageTypeOf(number);
  if (!type) {
    out.error = "unknown message type " + std::to_string(number);
    return out;
  }
  if (bytes.size() > maxMessageBytes(*type)) {
    out.error = std::string("a ") + messageTypeName(*type) + " message of " + std::to_string(bytes.size()) +
                " bytes is over the limit of " + std::to_string(maxMessageBytes(*type)) +
                " (its relay must fit in " + std::to_string(L::kMaxMessageBytes) + ")";
    return out;
  }
  Message m;
  m.type = *type;
  FieldReader f(r);
  layout(f, m);
  if (r.ok() && r.remaining() != 0)
    r.fail(std::to_string(r.remaining()) + " bytes trail a " + messageTypeName(m.type) + " message");
  if (!r.ok()) {
    out.error = std::string(messageTypeName(m.type)) + ": " + r.error();
    return out;
  }
  out.message = std::move(m);
  return out;
}

void encodeRelay(MessageType relayType, std::int32_t sender, std::span<const std::uint8_t> request,
                 std::vector<std::uint8_t>& out) {
  // The header names the relay; the sender's actor goes where the relay's layout puts it,
  // in front of the request's body.
  ByteWriter w(std::move(out));
  w.u8(kWireVersion);
  w.u8(static_cast<std::uint8_t>(relayType));
  w.i32(sender);
  if (request.size() > 2) w.raw(request.subspan(2));
  out = w.take();
}

}  // namespace stuntline::net
