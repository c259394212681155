#include "host/case_json.h"

#include <cctype>
#include <unordered_set>
#include <utility>
#include <vector>

#include "host/case_file.h"

namespace qm::host {

namespace {

// Builds the document from the parser's events, bottom up: each open list or object gathers its
// entries and becomes a value of its parent when it closes. Members are appended without the
// search that inserting into an ordered object makes (the key was checked against a hash set), so
// an object of many keys is read in linear time; the parser itself keeps no recursion, and the
// nesting is refused before it can make any recursive walk of the document (copy, comparison,
// output) run out of stack.
class Builder {
 public:
  explicit Builder(const std::string& file) : file_(file) { frames_.reserve(kMaxNesting); }

  Json take() { return std::move(root_); }

  bool null() { return scalar(nullptr); }
  bool boolean(bool value) { return scalar(value); }
  bool number_integer(Json::number_integer_t value) { return scalar(value); }
  bool number_unsigned(Json::number_unsigned_t value) { return scalar(value); }
  bool number_float(Json::number_float_t value, const std::string&) { return scalar(value); }
  bool string(std::string& value) { return scalar(std::move(value)); }
  bool binary(Json::binary_t& value) { return scalar(Json::binary(std::move(value))); }  // not in JSON text

  bool start_object(std::size_t) { return open(true); }
  bool start_array(std::size_t) { return open(false); }
  bool key(std::string& key) {
    Frame& f = frames_.back();
    if (!f.keys.insert(key).second) fail(place(frames_.size() - 1), "duplicate key \"" + key + "\"");
    f.key = std::move(key);
    return true;
  }
  bool end_object() { return close(); }
  bool end_array() { return close(); }

  template <class Exception>
  bool parse_error(std::size_t, const std::string&, const Exception& e) {
    throw CaseError(file_ + ": not a JSON document: " + e.what());
  }

 private:
  struct Frame {
    bool object = false;
    Json::array_t items;                                  // a list's entries
    std::vector<std::pair<std::string, Json>> members;    // an object's members, in order
    std::unordered_set<std::string> keys;                 // an object's keys so far
    std::string key;                                      // the key of the member being read
  };

  [[noreturn]] void fail(const std::string& place, const std::string& what) const {
    throw CaseError(file_ + ": " + (place.empty() ? "top level" : place) + ": " + what);
  }

  // The path of the value being read in the first `depth` open lists and objects.
  std::string place(std::size_t depth) const {
    std::string path;
    for (std::size_t i = 0; i < depth; ++i)
      path = frames_[i].object ? member_path(path, frames_[i].key) : entry_path(path, frames_[i].items.size());
    return path;
  }

  // Each value is counted as it starts: the document in memory is bounded however its text is laid out.
  void count() {
    if (++values_ > kMaxValues)
      fail(place(frames_.size()), "more than " + std::to_string(kMaxValues) +
                                      " values (numbers, texts, lists and objects) in the case file");
  }

  bool open(bool object) {
    count();
    if (frames_.size() == kMaxNesting)
      fail(place(frames_.size()), "lists and objects nested more than " + std::to_string(kMaxNesting) + " deep");
    frames_.emplace_back();
    frames_.back().object = object;
    return true;
  }

  bool close() {
    Frame f = std::move(frames_.back());
    frames_.pop_back();
    if (!f.object) return add(Json(std::move(f.items)));
    Json object(Json::value_t::object);
    auto& members = static_cast<Json::object_t::Container&>(object.get_ref<Json::object_t&>());
    members.reserve(f.members.size());
    for (auto& m : f.members) members.emplace_back(std::move(m.first), std::move(m.second));
    return add(std::move(object));
  }

  bool scalar(Json value) {
    count();
    return add(std::move(value));
  }

  bool add(Json value) {
    if (frames_.empty()) {
      root_ = std::move(value);
      return true;
    }
    Frame& f = frames_.back();
    if (f.object) f.members.emplace_back(std::move(f.key), std::move(value));
    else f.items.push_back(std::move(value));
    return true;
  }

  const std::string& file_;
  std::vector<Frame> frames_;
  std::size_t values_ = 0;
  Json root_;
};

}  // namespace

std::string member_path(const std::string& path, const std::string& key) {
  bool plain = !key.empty() && !std::isdigit(static_cast<unsigned char>(key[0]));
  for (char c : key) plain = plain && (std::isalnum(static_cast<unsigned char>(c)) || c == '_');
  if (!plain) return path + "[" + Json(key).dump() + "]";
  return path.empty() ? key : path + "." + key;
}

std::string entry_path(const std::string& path, std::size_t index) {
  return path + "[" + std::to_string(index) + "]";
}

Json case_json(const std::string& text, const std::string& file) {
  if (text.size() > kMaxCaseBytes)
    throw CaseError(file + ": larger than " + std::to_string(kMaxCaseBytes >> 20) +
                    " MiB, the most a case file may hold");
  Builder builder(file);
  Json::sax_parse(text, &builder, Json::input_format_t::json, true, true);
  return builder.take();
}

std::string json_kind(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::object: return "an object";
    case Json::value_t::array: return "a list";
    case Json::value_t::string: return "a text";
    case Json::value_t::boolean: return "a boolean";
    default: return "a number";
  }
}

}  // namespace qm::host
