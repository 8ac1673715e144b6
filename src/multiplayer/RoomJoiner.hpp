// A room button of the lobby's rooms page: joins the room it names.
#pragma once

#include <string>

#include "core/Component.hpp"
#include "core/Fields.hpp"

namespace stuntline {

class RoomJoiner : public Component {
 public:
  static constexpr std::string_view kTypeName = "RoomJoiner";
  static void describe(FieldList<RoomJoiner>& f) {
    f.field("RoomName", &RoomJoiner::roomName_).handler("Join", &RoomJoiner::Join);
  }

  const std::string& RoomName() const { return roomName_; }
  void setRoomName(std::string name) { roomName_ = std::move(name); }

  // Asks the room service to join the room named RoomName.
  void Join();

 private:
  std::string roomName_;
};

}  // namespace stuntline
