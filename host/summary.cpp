#include "host/summary.h"

#include "channel/catalogue.h"
#include "host/format.h"

namespace qm::host {

namespace {

// A heading, and the items of a sample; when some were left out, how many there were and how many
// are not shown, in their place.
template <class T, class Print>
void print_sample(std::ostream& out, const char* heading, const Sample<T>& sample, Print print) {
  out << heading << ":";
  if (sample.empty()) out << " none";
  if (sample.left_out())
    out << " " << sample.total() << ", the first " << sample.first().size() << " and the last " << sample.last().size()
        << " shown";
  out << "\n";
  for (const T& item : sample.first()) print(item);
  if (sample.left_out()) out << "  ... " << sample.left_out() << " left out\n";
  for (const T* item : sample.last()) print(*item);
}

}  // namespace

void print_summary(std::ostream& out, const Responder& responder, const std::map<std::int32_t, int>& counts) {
  const Case& c = responder.scenario();
  out << "== qmhost summary: " << (c.name ? *c.name : std::string("unit operation")) << " (" << c.file << ")\n";

  out << "Products set:";
  if (responder.products().empty()) out << " none";
  out << "\n";
  for (const auto& [product, p] : responder.products()) {
    out << "  product " << product << ": value " << number(p.value) << ", composition " << numbers(p.composition)
        << ", " << p.names[0] << " = " << number(p.values[0]) << ", " << p.names[1] << " = " << number(p.values[1]);
    if (p.times > 1) out << " (set " << p.times << " times, last shown)";
    out << "\n";
  }

  if (c.product_count) {
    std::string unset;
    for (std::int32_t product = 1; product <= *c.product_count; ++product)
      if (!responder.products().count(product)) unset += (unset.empty() ? " " : ", ") + std::to_string(product);
    out << "Products never set:" << (unset.empty() ? " none" : unset) << "\n";
  }

  print_sample(out, "Parameters written", responder.parameter_writes(), [&](const ParameterWrite& w) {
    out << "  " << w.name << ": " << dump(parameter_json(w.before)) << " -> " << dump(parameter_json(w.after)) << "\n";
  });
  print_sample(out, "Log messages", responder.log_messages(), [&](const std::string& m) { out << "  " << m << "\n"; });
  print_sample(out, "Reports", responder.reports(), [&](const Report& r) {
    out << "  text: " << r.text << "\n";
    if (!r.lines) {
      out << "  (no \"Report.txt\" while the report request was outstanding)\n";
      return;
    }
    out << "  lines (" << r.lines->size() << "):\n";
    for (const std::string& line : *r.lines) out << "    | " << line << "\n";
  });

  print_sample(out, "Failed requests", responder.failed_requests(), [&](const FailedRequest& f) {
    out << "  #" << f.seq << " " << (f.code ? function_name(f.code) : "(not understood)") << ": " << f.text << "\n";
  });
  print_sample(out, "Warnings", responder.warnings(), [&](const std::string& w) { out << "  " << w << "\n"; });
  if (!responder.count_mismatch().empty()) out << "Compound count: " << responder.count_mismatch() << "\n";

  int total = 0;
  for (const auto& [code, count] : counts) total += count;
  out << "Requests: " << total << "\n";
  for (const auto& [code, count] : counts)
    out << "  " << (code == 0 ? "not understood" : request_name(code)) << ": " << count << "\n";

  const std::vector<Verdict>& verdicts = responder.verdicts();
  if (!verdicts.empty()) {
    std::size_t failed = 0;
    for (const Verdict& v : verdicts) failed += !v.pass;
    out << "Expectations: " << verdicts.size() - failed << " of " << verdicts.size() << " hold\n";
    for (const Verdict& v : verdicts) out << "  " << (v.pass ? "pass" : "FAIL") << ": " << v.line << "\n";
  }
  out.flush();
}

}  // namespace qm::host
