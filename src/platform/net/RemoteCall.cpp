// The check of a remote call's arguments against its declaration (see RemoteCall.hpp).
#include "platform/net/RemoteCall.hpp"

namespace stuntline::net {

namespace {

// Int32 is the one tag given "an"; a new tag whose name starts with a vowel sound needs adding
// here.
std::string withArticle(ValueTag tag) {
  const std::string name(tagName(tag));
  return (tag == ValueTag::Int32 ? "an " : "a ") + name;
}

}  // namespace

std::optional<std::string> argumentsMismatch(const RemoteCallSignature& signature,
                                             const std::vector<NetValue>& args) {
  // Equal counts are what keep signature.args[i] in range in the loop below.
  if (args.size() != signature.args.size())
    return std::to_string(args.size()) + " arguments, wanted " + std::to_string(signature.args.size());
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (tagOf(args[i]) == signature.args[i]) continue;
    // Numbered from 1 for the reader: i = 1 of three arguments gives "argument 2".
    const std::string which = args.size() == 1 ? "argument" : "argument " + std::to_string(i + 1);
    return which + " is " + describe(args[i]) + ", wanted " + withArticle(signature.args[i]);
  }
  return std::nullopt;
}

// The pointers lead into `tables`, so they last only while it stays alive and unchanged; of
// duplicate names the first in table order wins.
FoundCall findCall(const std::vector<RemoteCallTable>& tables, std::string_view name) {
  for (const RemoteCallTable& t : tables)
    for (const RemoteCallSignature& c : t.calls)
      if (c.name == name) return {&t, &c};
  return {};
}

}  // namespace stuntline::net
