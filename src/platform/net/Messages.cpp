#include "platform/net/Messages.hpp"

#include <cmath>
#include <optional>

#include "platform/net/ByteCodec.hpp"

namespace stuntline::net {

namespace {

using L = WireLimits;

void writeValue(ByteWriter& w, const NetValue& v) {
  w.u8(static_cast<std::uint8_t>(tagOf(v)));
  std::visit(
      [&](const auto& x) {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, std::int32_t>)
          w.i32(x);
        else if constexpr (std::is_same_v<T, float>)
          w.f32(x);
        else if constexpr (std::is_same_v<T, double>)
          w.f64(x);
        else if constexpr (std::is_same_v<T, bool>)
          w.boolean(x);
        else
          w.string(x);
      },
      v);
}

NetValue readValue(ByteReader& r) {
  const std::size_t at = r.offset();
  switch (static_cast<ValueTag>(r.u8("value tag"))) {
    case ValueTag::Int32:
      return r.i32("int value");
    case ValueTag::Float32:
      return r.f32("float value");
    case ValueTag::Float64:
      return r.f64("double value");
    case ValueTag::Bool:
      return r.boolean("bool value");
    case ValueTag::String:
      return r.string("string value", L::kMaxStringValueBytes);
  }
  if (r.ok()) r.fail("unknown value tag at byte " + std::to_string(at));
  return std::int32_t{0};
}

void writeValues(ByteWriter& w, const std::vector<NetValue>& values) {
  w.u8(static_cast<std::uint8_t>(values.size()));
  for (const auto& v : values) writeValue(w, v);
}

std::vector<NetValue> readValues(ByteReader& r) {
  const std::size_t n = r.u8("value count");
  if (n > L::kMaxValues)
    r.fail(std::to_string(n) + " values is over the limit of " + std::to_string(L::kMaxValues));
  std::vector<NetValue> out;
  for (std::size_t i = 0; i < n && r.ok(); ++i) out.push_back(readValue(r));
  return out;
}

std::string readName(ByteReader& r, const char* what, bool allowEmpty) {
  const std::size_t at = r.offset();
  std::string s = r.string(what, L::kMaxNameBytes);
  if (r.ok() && !isPrintableName(s, allowEmpty))
    r.fail(std::string(what) + " at byte " + std::to_string(at) + " is not a printable name of 1.." +
           std::to_string(L::kMaxNameChars) + " characters");
  return s;
}

void writeProperties(ByteWriter& w, const PropertyTable& t) {
  w.u8(static_cast<std::uint8_t>(t.size()));
  for (const auto& [k, v] : t) {
    w.string(k);
    writeValue(w, v);
  }
}

PropertyTable readProperties(ByteReader& r) {
  const std::size_t n = r.u8("property count");
  if (n > L::kMaxProperties)
    r.fail(std::to_string(n) + " properties is over the limit of " + std::to_string(L::kMaxProperties));
  PropertyTable t;
  for (std::size_t i = 0; i < n && r.ok(); ++i) {
    std::string key = readName(r, "property key", false);
    NetValue v = readValue(r);
    t.emplace_back(std::move(key), std::move(v));
  }
  return t;
}

void readPose(ByteReader& r, Message& m) {
  for (auto& p : m.position) p = r.f32("position");
  for (auto& q : m.rotation) q = r.f32("rotation");
  for (float f : m.position)
    if (!std::isfinite(f) || std::fabs(f) > 1e7f) r.fail("position out of range");
  for (float f : m.rotation)
    if (!std::isfinite(f) || std::fabs(f) > 2.f) r.fail("rotation out of range");
}

void writePose(ByteWriter& w, const Message& m) {
  for (float p : m.position) w.f32(p);
  for (float q : m.rotation) w.f32(q);
}

bool knownType(std::uint8_t t) { return (t >= 1 && t <= 13) || (t >= 64 && t <= 82); }

}  // namespace

const char* messageTypeName(MessageType type) {
  switch (type) {
    case MessageType::Hello:
      return "hello";
    case MessageType::SetNick:
      return "set nick";
    case MessageType::JoinLobby:
      return "join lobby";
    case MessageType::CreateRoom:
      return "create room";
    case MessageType::JoinRandom:
      return "join random";
    case MessageType::JoinNamed:
      return "join named";
    case MessageType::LeaveRoom:
      return "leave room";
    case MessageType::SetProperties:
      return "set properties";
    case MessageType::RemoteCall:
      return "remote call";
    case MessageType::Instantiate:
      return "instantiate";
    case MessageType::Destroy:
      return "destroy";
    case MessageType::State:
      return "state";
    case MessageType::ClockRequest:
      return "clock request";
    case MessageType::Welcome:
      return "welcome";
    case MessageType::LobbyJoined:
      return "lobby joined";
    case MessageType::RoomCreated:
      return "room created";
    case MessageType::RoomJoined:
      return "room joined";
    case MessageType::CreateFailed:
      return "create failed";
    case MessageType::JoinFailed:
      return "join failed";
    case MessageType::RandomJoinFailed:
      return "random join failed";
    case MessageType::PlayerEntered:
      return "player entered";
    case MessageType::PlayerLeft:
      return "player left";
    case MessageType::HostChanged:
      return "host changed";
    case MessageType::PropertiesChanged:
      return "properties changed";
    case MessageType::RemoteCallRelay:
      return "remote call relay";
    case MessageType::Instantiated:
      return "instantiated";
    case MessageType::Destroyed:
      return "destroyed";
    case MessageType::StateRelay:
      return "state relay";
    case MessageType::ClockReply:
      return "clock reply";
    case MessageType::Refused:
      return "refused";
    case MessageType::NickChanged:
      return "nick changed";
    case MessageType::LeftRoom:
      return "left room";
  }
  return "unknown";
}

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
    i += len;
    if (++chars > L::kMaxNameChars) return false;
  }
  return true;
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
// A relay is the sender's actor number in front of the body of the request it relays.
std::optional<MessageType> relayedKind(MessageType type) {
  switch (type) {
    case MessageType::RemoteCallRelay:
      return MessageType::RemoteCall;
    case MessageType::Instantiated:
      return MessageType::Instantiate;
    case MessageType::StateRelay:
      return MessageType::State;
    default:
      return std::nullopt;
  }
}
}  // namespace

std::vector<std::uint8_t> encode(const Message& m) {
  ByteWriter w;
  w.u8(kWireVersion);
  w.u8(static_cast<std::uint8_t>(m.type));
  const auto relayed = relayedKind(m.type);
  if (relayed) w.i32(m.actor);
  switch (relayed.value_or(m.type)) {
    case MessageType::Hello:
    case MessageType::SetNick:
    case MessageType::JoinNamed:
    case MessageType::RoomCreated:
      w.string(m.name);
      break;
    case MessageType::JoinLobby:
    case MessageType::JoinRandom:
    case MessageType::LeaveRoom:
    case MessageType::LobbyJoined:
    case MessageType::RandomJoinFailed:
    case MessageType::LeftRoom:
      break;
    case MessageType::CreateRoom:
      w.string(m.name);
      w.u8(m.maxPlayers);
      w.boolean(m.visible);
      w.boolean(m.open);
      break;
    case MessageType::SetProperties:
    case MessageType::PropertiesChanged:
      w.i32(m.actor);
      writeProperties(w, m.properties);
      break;
    case MessageType::RemoteCall:
      w.i32(m.identity);
      w.string(m.name);
      writeValues(w, m.values);
      break;
    case MessageType::Instantiate:
      w.string(m.name);
      w.i32(m.identity);
      w.u8(m.count);
      writePose(w, m);
      break;
    case MessageType::Destroy:
    case MessageType::Destroyed:
      w.i32(m.identity);
      break;
    case MessageType::State:
      w.i32(m.identity);
      writeValues(w, m.values);
      break;
    case MessageType::ClockRequest:
    case MessageType::Welcome:
      w.f64(m.time);
      break;
    case MessageType::RoomJoined:
      w.string(m.name);
      w.u8(m.maxPlayers);
      w.boolean(m.visible);
      w.boolean(m.open);
      w.i32(m.actor);
      w.i32(m.host);
      w.u8(static_cast<std::uint8_t>(m.players.size()));
      for (const auto& p : m.players) {
        w.i32(p.actor);
        w.string(p.nick);
        writeProperties(w, p.properties);
      }
      break;
    case MessageType::CreateFailed:
    case MessageType::JoinFailed:
      w.string(m.reason);
      break;
    case MessageType::PlayerEntered:
    case MessageType::NickChanged:
      w.i32(m.actor);
      w.string(m.name);
      break;
    case MessageType::PlayerLeft:
    case MessageType::HostChanged:
      w.i32(m.actor);
      break;
    case MessageType::RemoteCallRelay:
    case MessageType::Instantiated:
    case MessageType::StateRelay:
      break;  // written as the request they relay
    case MessageType::ClockReply:
      w.f64(m.time);
      w.f64(m.serverTime);
      break;
    case MessageType::Refused:
      w.u8(m.refusedType);
      w.string(m.reason);
      break;
  }
  return w.take();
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
  const std::uint8_t type = r.u8("message type");
  if (!r.ok()) {
    out.error = r.error();
    return out;
  }
  if (version != kWireVersion) {
    out.error = "wire version " + std::to_string(version) + ", expected " + std::to_string(kWireVersion);
    return out;
  }
  if (!knownType(type)) {
    out.error = "unknown message type " + std::to_string(type);
    return out;
  }
  Message m;
  m.type = static_cast<MessageType>(type);
  auto maxPlayers = [&]() {
    m.maxPlayers = r.u8("max players");
    if (r.ok() && (m.maxPlayers < 1 || m.maxPlayers > L::kMaxRoomPlayers))
      r.fail("max players " + std::to_string(m.maxPlayers) + " is outside 1.." +
             std::to_string(L::kMaxRoomPlayers));
  };
  auto identityCount = [&]() {
    m.count = r.u8("identity count");
    if (r.ok() && (m.count < 1 || m.count > L::kMaxIdentitiesPerObject))
      r.fail("identity count " + std::to_string(m.count) + " is outside 1.." +
             std::to_string(L::kMaxIdentitiesPerObject));
  };
  const auto relayed = relayedKind(m.type);
  if (relayed) m.actor = r.i32("actor");
  switch (relayed.value_or(m.type)) {
    case MessageType::Hello:
    case MessageType::SetNick:
      m.name = readName(r, "nick name", true);
      break;
    case MessageType::JoinNamed:
    case MessageType::RoomCreated:
      m.name = readName(r, "room name", false);
      break;
    case MessageType::JoinLobby:
    case MessageType::JoinRandom:
    case MessageType::LeaveRoom:
    case MessageType::LobbyJoined:
    case MessageType::RandomJoinFailed:
    case MessageType::LeftRoom:
      break;
    case MessageType::CreateRoom:
      m.name = readName(r, "room name", false);
      maxPlayers();
      m.visible = r.boolean("visible");
      m.open = r.boolean("open");
      break;
    case MessageType::SetProperties:
    case MessageType::PropertiesChanged:
      m.actor = r.i32("actor");
      m.properties = readProperties(r);
      break;
    case MessageType::RemoteCall:
      m.identity = r.i32("identity");
      m.name = readName(r, "call name", false);
      m.values = readValues(r);
      break;
    case MessageType::Instantiate:
      m.name = r.string("template name", L::kMaxTemplateBytes);
      if (r.ok() && m.name.empty()) r.fail("empty template name");
      m.identity = r.i32("identity");
      identityCount();
      readPose(r, m);
      break;
    case MessageType::Destroy:
    case MessageType::Destroyed:
      m.identity = r.i32("identity");
      break;
    case MessageType::State:
      m.identity = r.i32("identity");
      m.values = readValues(r);
      break;
    case MessageType::ClockRequest:
    case MessageType::Welcome:
      m.time = r.f64("time");
      if (r.ok() && !std::isfinite(m.time)) r.fail("time is not finite");
      break;
    case MessageType::RoomJoined: {
      m.name = readName(r, "room name", false);
      maxPlayers();
      m.visible = r.boolean("visible");
      m.open = r.boolean("open");
      m.actor = r.i32("actor");
      m.host = r.i32("host");
      const std::size_t n = r.u8("player count");
      if (n > L::kMaxRoomPlayers) r.fail("player count " + std::to_string(n) + " is over the limit");
      for (std::size_t i = 0; i < n && r.ok(); ++i) {
        PlayerEntry p;
        p.actor = r.i32("player actor");
        p.nick = readName(r, "player nick", true);
        p.properties = readProperties(r);
        m.players.push_back(std::move(p));
      }
      break;
    }
    case MessageType::CreateFailed:
    case MessageType::JoinFailed:
      m.reason = r.string("reason", L::kMaxReasonBytes);
      break;
    case MessageType::PlayerEntered:
    case MessageType::NickChanged:
      m.actor = r.i32("actor");
      m.name = readName(r, "nick name", true);
      break;
    case MessageType::PlayerLeft:
    case MessageType::HostChanged:
      m.actor = r.i32("actor");
      break;
    case MessageType::RemoteCallRelay:
    case MessageType::Instantiated:
    case MessageType::StateRelay:
      break;  // read as the request they relay
    case MessageType::ClockReply:
      m.time = r.f64("time");
      m.serverTime = r.f64("server time");
      if (r.ok() && (!std::isfinite(m.time) || !std::isfinite(m.serverTime))) r.fail("time is not finite");
      break;
    case MessageType::Refused:
      m.refusedType = r.u8("refused type");
      m.reason = r.string("reason", L::kMaxReasonBytes);
      break;
  }
  if (r.ok() && r.remaining() != 0)
    r.fail(std::to_string(r.remaining()) + " bytes trail a " + messageTypeName(m.type) + " message");
  if (!r.ok()) {
    out.error = std::string(messageTypeName(m.type)) + ": " + r.error();
    return out;
  }
  out.message = std::move(m);
  return out;
}

}  // namespace stuntline::net
