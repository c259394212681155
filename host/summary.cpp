/*
 * Prints the end-of-run summary from what the responder learned and from the request counts:
 * products set and never set, the samples of writes, logs, reports, failures, faults and warnings,
 * any compound-count mismatch, the counts by request, then the expectations. Each section writes
 * its heading line first, with " none" when it has nothing, then one indented line per item.
 * print_summary calls the sections in that order and flushes the stream at the end.
 */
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
  // The heading then gives the total and how many of each end are shown, and the left-out count is
  // printed between the two ends.
  if (sample.left_out())
    out << " " << sample.total() << ", the first " << sample.first().size() << " and the last " << sample.last().size()
        << " shown";
  out << "\n";
  for (const T& item : sample.first()) print(item);
  if (sample.left_out()) out << "  ... " << sample.left_out() << " left out\n";
  // The last items are held as pointers, hence the dereference before printing.
  for (const T* item : sample.last()) print(*item);
}

void print_products(std::ostream& out, const Responder& responder) {
  out << "Products set:";
  if (responder.learned().products.empty()) out << " none";
  out << "\n";
  for (const auto& [product, p] : responder.learned().products) {
    out << "  product " << product << ": amount " << number(p.amount) << ", composition " << numbers(p.composition)
        << ", " << p.names[0] << " = " << number(p.values[0]) << ", " << p.names[1] << " = " << number(p.values[1]);
    // A product set more than once shows only its last values, with how many times it was set.
    if (p.times > 1) out << " (set " << p.times << " times, last shown)";
    out << "\n";
  }
}

// Of the products from 1 to unit.products (when the case gives the count).
void print_products_never_set(std::ostream& out, const Responder& responder) {
  const Case& c = responder.scenario();
  // Without a product count in the case the whole section is left out, not printed as none.
  if (!c.product_count) return;
  std::string unset;
  for (std::int32_t product = 1; product <= *c.product_count; ++product)
    if (!responder.learned().products.count(product)) unset += (unset.empty() ? " " : ", ") + std::to_string(product);
  out << "Products never set:" << (unset.empty() ? " none" : unset) << "\n";
}

void print_report(std::ostream& out, const Report& r) {
  out << "  text: " << r.text << "\n";
  // lines is empty when no Report.txt was there while the request was outstanding, and that is
  // said instead of a line list.
  if (!r.lines) {
    out << "  (no \"Report.txt\" while the report request was outstanding)\n";
    return;
  }
  out << "  lines (" << r.lines->size() << "):\n";
  for (const std::string& line : *r.lines) out << "    | " << line << "\n";
}

// What the script wrote, logged and reported, what failed, what breaks the unit operation and what
// looked wrong.
void print_samples(std::ostream& out, const Responder& responder) {
  print_sample(out, "Parameters written", responder.learned().parameter_writes, [&](const ParameterWrite& w) {
    out << "  " << w.name << ": " << (w.before ? dump(parameter_json(*w.before)) : "(not in the case)") << " -> "
        << dump(parameter_json(w.after)) << "\n";
  });
  print_sample(out, "Log messages", responder.learned().log_messages, [&](const std::string& m) { out << "  " << m << "\n"; });
  print_sample(out, "Reports", responder.learned().reports, [&](const Report& r) { print_report(out, r); });
  print_sample(out, "Failed requests", responder.learned().failed_requests, [&](const FailedRequest& f) {
    // Code 0 marks a request that could not be decoded, which has no function name.
    out << "  #" << f.seq << " " << (f.code ? function_name(f.code) : "(not understood)") << ": " << f.text << "\n";
  });
  auto line = [&](const std::string& text) { out << "  " << text << "\n"; };
  print_sample(out, "Faults", responder.learned().faults, line);
  print_sample(out, "Warnings", responder.learned().warnings, line);
}

void print_requests(std::ostream& out, const std::map<std::int32_t, int>& counts) {
  int total = 0;
  // The total is summed before the per-code lines because it heads the list.
  for (const auto& [code, count] : counts) total += count;
  out << "Requests: " << total << "\n";
  for (const auto& [code, count] : counts)
    out << "  " << (code == 0 ? "not understood" : request_name(code)) << ": " << count << "\n";
}

void print_verdicts(std::ostream& out, const std::vector<Verdict>& verdicts) {
  // A run without expectations prints no Expectations line at all.
  if (verdicts.empty()) return;
  std::size_t failed = 0;
  for (const Verdict& v : verdicts) failed += !v.pass;
  // Example: 5 verdicts of which 1 failed print "4 of 5 hold".
  out << "Expectations: " << verdicts.size() - failed << " of " << verdicts.size() << " hold\n";
  for (const Verdict& v : verdicts) out << "  " << (v.pass ? "pass" : "FAIL") << ": " << v.line << "\n";
}

}  // namespace

void print_summary(std::ostream& out, const Responder& responder, const std::map<std::int32_t, int>& counts) {
  const Case& c = responder.scenario();
  out << "== qmhost summary: " << (c.name ? *c.name : std::string("unit operation")) << " (" << c.file << ")\n";
  print_products(out, responder);
  print_products_never_set(out, responder);
  print_samples(out, responder);
  // The mismatch is printed only when it is a non-empty text.
  if (!responder.learned().count_mismatch.empty()) out << "Compound count: " << responder.learned().count_mismatch << "\n";
  print_requests(out, counts);
  print_verdicts(out, responder.learned().verdicts);
  out.flush();
}

}  // namespace qm::host
