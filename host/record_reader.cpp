/*
 * Turns a traffic record, one JSON object per line, into a Record of Exchanges, and rejects
 * anything that does not fit with a RecordError naming the file and line. read_record splits the
 * stream into lines, parses each one, and passes it to a fresh LineReader along with the previous
 * request number, so numbers must rise strictly through the record. Each LineReader checks the
 * line's number, code and request name. It then takes the line either as an undecoded request, or
 * checks its fields against the request's layout and its answer against the request. The compound
 * count is shared across lines: it is either given up front or taken from the first per-compound
 * block seen, and every later block must match it.
 */
#include "host/record_reader.h"

#include <cmath>
#include <limits>

#include "channel/catalogue.h"
#include "host/case_json.h"
#include "host/format.h"
#include "host/reply.h"
#include "record/layouts.h"

namespace qm::host {

using record::FieldLayout;
using record::Read;

namespace {

// The reading of one line: its faults name the file and the line, and the request when known.
class LineReader {
 public:
  // The Record and count_line belong to read_record and outlive this reader, which writes the
  // compound count and the line it came from into them.
  LineReader(Record& record, std::size_t number, std::size_t& count_line)
      : r_(record), number_(number), count_line_(count_line) {}

  [[noreturn]] void fail(const std::string& what) const {
    // request_ stays empty until the code has been read, so faults about the line's shape, number
    // or code carry only the file and line.
    throw RecordError(r_.file + ":" + std::to_string(number_) + ": " + request_ + what);
  }

  Exchange read(const Json& line, std::int64_t previous_seq) {
    if (!line.is_object()) fail("expected a JSON object, got " + json_kind(line));
    Exchange e;
    e.line = number_;
    e.seq = integer(line, "seq", 1, std::numeric_limits<std::int64_t>::max(), "the request's number, from 1");
    // For example, after request #3 a line numbered 3 or 2 fails, which is what a second run
    // restarting at 1 looks like.
    if (e.seq <= previous_seq)
      fail("request #" + std::to_string(e.seq) + " comes after request #" + std::to_string(previous_seq) +
           ": requests are numbered upward from 1 in each run, so the record holds more than one run; make a case "
           "from the lines of one run");
    e.code = static_cast<std::int32_t>(integer(line, "code", std::numeric_limits<std::int32_t>::min(),
                                               std::numeric_limits<std::int32_t>::max(), "a request code"));
    request_ = "request #" + std::to_string(e.seq) + ": ";
    // A line without "fields" is an undecoded request; the code range and request name are checked
    // only for decoded ones.
    if (!line.contains("fields")) return undecoded(line, e);
    if (e.code < 1 || e.code > kLastCode)
      fail("\"code\": expected a request code from 1 to " + std::to_string(kLastCode) + ", got " +
           std::to_string(e.code));
    request_ = "request #" + std::to_string(e.seq) + " (" + function_name(e.code) + "): ";
    const Json* name = member(line, "request");
    if (!name->is_string() || name->get<std::string>() != request_name(e.code))
      fail("\"request\" is " + dump(*name) + ", but code " + std::to_string(e.code) + " is \"" +
           request_name(e.code) + "\"");
    e.fields = *member(line, "fields");
    check_fields(e);
    answer(line, e);
    return e;
  }

 private:
  const Json* member(const Json& line, const char* key) const {
    auto it = line.find(key);
    if (it == line.end()) fail(std::string("missing \"") + key + "\"");
    return &*it;
  }

  std::int64_t integer(const Json& line, const char* key, std::int64_t low, std::int64_t high, const char* what) const {
    const Json& v = *member(line, key);
    // The unsigned test comes first because a value above the int64 range, held unsigned, would
    // read as a negative int64 and could pass the bounds; 2^63 for "seq" is one such value.
    if (!v.is_number_integer() || (v.is_number_unsigned() && v.get<std::uint64_t>() > static_cast<std::uint64_t>(high)) ||
        v.get<std::int64_t>() < low || v.get<std::int64_t>() > high)
      fail(std::string("\"") + key + "\": expected " + what + ", got " + dump(v));
    return v.get<std::int64_t>();
  }

  // A request that qmhost could not decode: its code, its bytes and the error it was answered with.
  Exchange undecoded(const Json& line, Exchange& e) {
    const Json* error = member(line, "error");
    if (!error->is_string()) fail("\"error\": expected a text, got " + json_kind(*error));
    // Both bounds are 1: an undecoded request's status must be exactly 1.
    e.status = static_cast<std::int32_t>(integer(line, "status", 1, 1, "1 for a request that could not be decoded"));
    e.error = error->get<std::string>();
    e.unusable = "the request could not be decoded when it was recorded (" + e.error + ")";
    return e;
  }

  // Every field of the request's layout, of its kind, and no other.
  void check_fields(const Exchange& e) {
    const Json& fields = e.fields;
    if (!fields.is_object()) fail("\"fields\": expected an object, got " + json_kind(fields));
    std::vector<const char*> names = field_names(e.code);
    // The first pass rejects any key missing from the code's field names. The second pass walks
    // the layout in order, stopping at the first FieldName::none entry, and requires each field
    // with its kind.
    for (auto it = fields.begin(); it != fields.end(); ++it) {
      bool known = false;
      for (const char* n : names) known = known || it.key() == n;
      if (!known) fail("\"fields\": unknown field \"" + it.key() + "\"");
    }
    for (const FieldLayout& f : record::request_layout(e.code)->fields) {
      if (f.name == FieldName::none) break;
      const char* name = field_name(f.name);
      switch (f.read) {
        case Read::i32: field_integer(fields, name); break;
        case Read::real: field_real(fields, name); break;
        case Read::text: field_text(fields, name); break;
        case Read::composition: composition(fields, name); break;
        case Read::value: {
          // The form that the value type names; a type outside the table travels without a value.
          std::int32_t type = fields.at(field_name(FieldName::value_type)).get<std::int32_t>();
          if (type == kReal) field_real(fields, name);
          else if (type == kInteger || type == kBoolean) field_integer(fields, name);
          else if (type == kText) field_text(fields, name);
          else if (fields.contains(name)) fail("\"fields\": a value of type " + std::to_string(type) + " travels alone");
          break;
        }
      }
    }
    if (e.code == kReport) {
      const Json& lines = field(fields, field_name(FieldName::report_lines));
      // Iterating a null yields nothing, so null passes as no lines; any other non-list already
      // fails because texts starts false.
      bool texts = lines.is_null() || lines.is_array();
      for (const Json& l : lines) texts = texts && l.is_string();
      if (!texts) fail("\"fields\": 'report lines' must be a list of texts or null");
    }
  }

  const Json& field(const Json& fields, const char* name) const {
    auto it = fields.find(name);
    if (it == fields.end()) fail(std::string("\"fields\": missing '") + name + "'");
    return *it;
  }
  void field_integer(const Json& fields, const char* name) const {
    const Json& v = field(fields, name);
    if (!v.is_number_integer() || v.get<std::int64_t>() < std::numeric_limits<std::int32_t>::min() ||
        v.get<std::int64_t>() > std::numeric_limits<std::int32_t>::max())
      fail(std::string("\"fields\": '") + name + "' must be an integer, got " + dump(v));
  }
  // A number that is not finite is recorded as null.
  void field_real(const Json& fields, const char* name) const {
    const Json& v = field(fields, name);
    if (!v.is_number() && !v.is_null()) fail(std::string("\"fields\": '") + name + "' must be a number, got " + json_kind(v));
  }
  void field_text(const Json& fields, const char* name) const {
    const Json& v = field(fields, name);
    if (!v.is_string()) fail(std::string("\"fields\": '") + name + "' must be a text, got " + json_kind(v));
  }
  void composition(const Json& fields, const char* name) {
    const Json& v = field(fields, name);
    bool numbers = v.is_array();
    // Null elements are allowed, as in field_real, for non-finite numbers; the list's length then
    // fixes or checks the compound count.
    for (const Json& x : v) numbers = numbers && (x.is_number() || x.is_null());
    if (!numbers) fail(std::string("\"fields\": '") + name + "' must be a list of numbers");
    per_compound(std::string("'") + name + "'", v.size(), false);
  }

  // A per-compound block of count values (N, or N x N when square).
  void per_compound(const std::string& what, std::size_t count, bool square) {
    if (!r_.n_known) {
      // For a square block of 9 values, n is 3. For 10 values, sqrt rounds to 3 and fails because
      // 9 is not 10. A plain block's n is its count, and any n above 10000 is refused.
      auto n = static_cast<std::size_t>(square ? std::llround(std::sqrt(static_cast<double>(count))) : count);
      if ((square ? n * n : n) != count || n > 10000)
        fail(what + " holds " + std::to_string(count) + " values, which no compound count gives");
      r_.n = static_cast<std::int32_t>(n);
      r_.n_known = true;
      // Later mismatches name this line. count_line_ stays 0 only when --compounds gave the count.
      count_line_ = number_;
      return;
    }
    const auto n = static_cast<std::size_t>(r_.n);
    // With a count of 3, a vector block needs 3 values and a matrix block needs 9.
    if ((square ? n * n : n) == count) return;
    fail(what + " holds " + std::to_string(count) + " values, but the record's compound count is " +
         std::to_string(r_.n) + " (" +
         (count_line_ ? "from line " + std::to_string(count_line_) : std::string("given with --compounds")) + ")" +
         (square ? ", which gives " + std::to_string(n * n) : std::string()) +
         ": a record of another compound count; a case has one");
  }

  // The reply's per-compound blocks, for a reply that suits its request.
  void per_compound_reply(std::int32_t code, const Json& reply) {
    auto block = [&](const char* key, Block b) {
      if (!reply.contains(key)) return;
      std::string what = "the reply's \"" + std::string(key) + "\"";
      // An absent key is skipped. A scalar block must hold exactly one value and neither sets nor
      // checks the compound count.
      if (b != Block::scalar) per_compound(what, reply[key].size(), b == Block::matrix);
      else if (reply[key].size() != 1) fail(what + " holds " + std::to_string(reply[key].size()) + " values, not one");
    };
    switch (code) {
      case kFeedProperty:
      case kSinglePhaseProperty: block("values", block_of(reply["shape"].get<std::int32_t>())); break;
      case kCompoundConstant: block(reply.contains("values") ? "values" : "texts", Block::vector); break;
      case kTDependentProperty:
      case kPDependentProperty: block("values", Block::vector); break;
      case kTwoPhaseProperty: {
        std::int32_t order = reply["order"].get<std::int32_t>();
        if (order < 0 || order > 4) break;  // the order code travels alone
        // Orders 1 and 3 give a vector, 2 and 4 a matrix, and 0 a single value; "first" and
        // "second" take the same form.
        Block b = order == 1 || order == 3 ? Block::vector : order == 2 || order == 4 ? Block::matrix : Block::scalar;
        block("first", b);
        block("second", b);
        break;
      }
      case kFeedEquilibrium:
      case kEquilibrium:
        // Each composition row is a per-compound vector. A row that is not a list counts as
        // holding no values.
        for (const Json& row : reply["compositions"])
          per_compound("a composition of the reply", row.is_array() ? row.size() : 0, false);
        break;
      default: break;
    }
  }

  // A null status marks the exchange unusable. A non-zero status needs an error text and no reply
  // is read. A zero status has its reply checked. The malformed and non-finite cases return before
  // prepare_reply, so they are kept as unusable rather than rejected.
  void answer(const Json& line, Exchange& e) {
    const Json& status = *member(line, "status");
    if (status.is_null()) {
      e.unusable = "the request was not answered: the run ended during its delay";
      return;
    }
    e.status = static_cast<std::int32_t>(integer(line, "status", std::numeric_limits<std::int32_t>::min(),
                                                 std::numeric_limits<std::int32_t>::max(), "a status"));
    if (e.status != 0) {
      const Json& error = *member(line, "error");
      if (!error.is_string()) fail("\"error\": expected a text, got " + json_kind(error));
      e.error = error.get<std::string>();
      return;
    }
    e.reply = *member(line, "reply");
    // Only this exact object marks a reply that could not be read; any other content goes on to
    // the checks below.
    if (e.reply == Json{{"malformed", true}}) {
      e.unusable = "its reply could not be read when it was recorded";
      return;
    }
    if (holds_null(e.reply)) {
      e.unusable = "its reply holds a number that is not finite, which the record keeps as null";
      return;
    }
    Prepared prepared = prepare_reply(e.code, e.reply);
    if (!prepared.error.empty())
      fail("\"reply\": not a reply to request " + std::to_string(e.code) + " (" + request_name(e.code) +
           "): " + prepared.error);
    // Reached only after prepare_reply has reported no error for this code.
    per_compound_reply(e.code, e.reply);
  }

  Record& r_;
  std::size_t number_;
  std::size_t& count_line_;  // where the compound count was first seen; 0: given
  std::string request_;      // "request #7 (getFeedProp): ", once known
};

}  // namespace

// Searches arrays and objects at every depth; for example, [1, [2, null]] gives true.
bool holds_null(const Json& value) {
  if (value.is_null()) return true;
  if (value.is_structured())
    for (const Json& x : value)
      if (holds_null(x)) return true;
  return false;
}

// A given n fixes the count from the start. Because count_line stays 0, mismatch faults then point
// to --compounds.
Record read_record(std::istream& in, const std::string& file, std::optional<std::int32_t> n) {
  Record r;
  r.file = file;
  if (n) {
    r.n = *n;
    r.n_known = true;
  }
  std::size_t count_line = 0;
  std::int64_t seq = 0;
  std::string text;
  for (std::size_t number = 1; std::getline(in, text); ++number) {
    // getline sets eof only when it reaches the end without a newline, so only a last line lacking
    // its line end counts as not ended.
    const bool ended = !in.eof();  // the line has its line end
    // Stripping one trailing carriage return lets CRLF records read like LF ones.
    if (!text.empty() && text.back() == '\r') text.pop_back();
    // Blank lines (spaces and tabs only) are skipped but still counted, so reported numbers match
    // the file's lines.
    if (text.find_first_not_of(" \t") == std::string::npos) continue;
    Json line;
    try {
      line = Json::parse(text);
    } catch (const Json::parse_error& e) {
      std::string where = file + ":" + std::to_string(number) + ": ";
      // A parse failure on a line without its line end is reported as a write cut short by the
      // run's end, not as a malformed line.
      if (!ended)
        throw RecordError(where + "the line is cut short: the record ends in the middle of it (the run ended while "
                                  "writing it?); remove it to make a case of the lines before");
      throw RecordError(where + "not a line of a traffic record: " + e.what());
    }
    // A fresh reader per line, while r and count_line carry the compound count from line to line.
    LineReader reader(r, number, count_line);
    r.exchanges.push_back(reader.read(line, seq));
    // The number just read becomes the bound the next request must exceed.
    seq = r.exchanges.back().seq;
  }
  // Only bad() is a fault: reaching the end of the stream sets eof and fail, which end the loop
  // normally.
  if (in.bad()) throw RecordError(file + ": cannot read the record");
  return r;
}

}  // namespace qm::host
