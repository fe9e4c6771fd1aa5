/*
 * Writes the explanation of each requested record to a stream, as indented text or as one JSON
 * object a line. WriteExplanations picks the explainer by the method's name, builds it once from
 * the run's matrix and results, and passes what it returns for each record to the matching Writer
 * method. That method starts with Head, adds its own fields and a list of values, itemsets or
 * columns, and hands the finished string to Put. Records are indexes from 0 throughout and become
 * numbers from 1 only when Head prints them. They index the flags, scores and line numbers
 * unchecked, so they must lie within the table.
 */
#include "cli/explanation_output.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "explain/avf_explanation.h"
#include "explain/entropy_explanation.h"
#include "explain/fpof_explanation.h"
#include "explain/otey_explanation.h"

namespace {

// Seventeen significant digits read back as the same double, which is why 0.3 can print as
// 0.29999999999999999. The longest such number takes 24 characters, so the buffer has room. NaN
// and the infinities are spelled by hand to keep them the same on every platform.
std::string Number(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Inf" : "-Inf";
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

// Numbers in JSON: NaN and the infinities have no literal there.
std::string JsonNumber(double value) {
  return std::isfinite(value) ? Number(value) : "null";
}

std::string JsonText(const std::string& text) {
  std::string quoted = "\"";
  for (const char c : text) {
    // Where char is signed, a byte above 0x7f would be negative, pass the test for control
    // characters and break up UTF-8 sequences; the unsigned copy prevents that.
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (u < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", u);
      quoted += escape;
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

// Multiplying by 100.0 first makes the division a floating-point one: 1 of 5 gives "20.0 %". The
// number of records must not be 0.
std::string Share(uint64_t count, uint32_t records) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f %%", 100.0 * static_cast<double>(count) / records);
  return text;
}

// {"column": ..., "value": ...}, the missing value as null.
std::string JsonValue(const ValueNames& names, size_t column, int64_t code) {
  // The bare null sets a missing value apart from a cell holding the word null, which comes out
  // quoted.
  const std::string value = names.Missing(column, code) ? "null" : JsonText(names.Value(column, code));
  // The object is left open on purpose: callers append their own fields, such as a count or a
  // drop, and must add the closing brace.
  return "{\"column\":" + JsonText(names.Column(column)) + ",\"value\":" + value;
}

// Items are numbered across all columns, so each is first split into its column and the code
// within it. No items give "[]".
std::string JsonItems(const ValueNames& names, const std::vector<uint32_t>& items) {
  std::string text = "[";
  for (size_t i = 0; i < items.size(); ++i) {
    const auto [column, code] = names.Item(items[i]);
    text += (i ? "," : "") + JsonValue(names, column, code) + "}";
  }
  return text + "]";
}

std::string TextItems(const ValueNames& names, const std::vector<uint32_t>& items) {
  std::string text;
  for (size_t i = 0; i < items.size(); ++i) text += (i ? ", " : "") + names.ItemPair(items[i]);
  return text;
}

// Formats one explanation per call. It keeps references to all its inputs, so they must outlive
// it. In JSON each public method leaves its list as the last field, because the shared ending "]}"
// closes the list and then the object that Head opened.
class Writer {
 public:
  Writer(std::FILE* stream, const ExplainRequest& request, const MethodInfo& method,
         const ValueNames& names, const CodedMatrix& matrix, const DetectionResult& result)
      : stream_(stream), request_(request), method_(method), names_(names), matrix_(matrix),
        result_(result), records_(static_cast<uint32_t>(matrix.rows)) {}

  void Avf(const AvfExplanation& e) {
    const bool json = Json();
    std::string line;
    if (json) {
      line = Head(e.record) + ",\"rank\":" + std::to_string(e.rank) + ",\"score\":" +
             JsonNumber(result_.scores[e.record]) + ",\"count_sum\":" + std::to_string(e.countSum) +
             ",\"records\":" + std::to_string(e.records) + ",\"attributes\":" +
             std::to_string(e.attributes) + ",\"values\":[";
    } else {
      // The text spells the score out as a fraction, as in 0.3 = 3 / (5 x 2) for a count sum of 3
      // over 5 records and 2 attributes.
      line = Head(e.record) + ", rank " + std::to_string(e.rank) + " of " +
             std::to_string(records_) + "; score " + Number(result_.scores[e.record]) + " = " +
             std::to_string(e.countSum) + " / (" + std::to_string(e.records) + " x " +
             std::to_string(e.attributes) + "), its values rarest first:\n";
    }
    for (size_t v = 0; v < e.values.size(); ++v) {
      const AvfValue& value = e.values[v];
      // The explanation carries only the column and its count; the value itself is looked up in
      // the matrix, which must therefore be the one the explainer read.
      const int64_t code = static_cast<int64_t>(matrix_.At(e.record, value.column));
      if (json) {
        line += (v ? "," : "") + JsonValue(names_, value.column, code) + ",\"count\":" +
                std::to_string(value.count) + ",\"share\":" +
                JsonNumber(static_cast<double>(value.count) / e.records) + "}";
      } else {
        line += "  " + names_.Pair(value.column, code) + ": " + std::to_string(value.count) +
                " of " + std::to_string(e.records) + " (" + Share(value.count, e.records) + ")\n";
      }
    }
    Put(json ? line + "]}\n" : line);
  }

  void Fpof(const FpofExplanation& e) {
    const bool json = Json();
    std::string line;
    if (json) {
      line = Head(e.record) + ",\"rank\":" + std::to_string(e.rank) + ",\"score\":" +
             JsonNumber(e.score) + ",\"contained\":" + std::to_string(e.contained) +
             ",\"median_contained\":" + JsonNumber(e.medianContained) + ",\"itemsets\":" +
             std::to_string(e.itemsets) + ",\"lacked\":[";
    } else {
      line = Head(e.record) + ", rank " + std::to_string(e.rank) + " of " +
             std::to_string(records_) + "; score " + Number(e.score) + "\n  contains " +
             std::to_string(e.contained) + " of the " + std::to_string(e.itemsets) +
             " frequent itemsets; the median record contains " + Count(e.medianContained) + "\n";
      // A record that contains every frequent itemset lacks none, and the heading would then stand
      // over an empty list.
      if (!e.lacked.empty()) line += "  the most frequent itemsets it lacks:\n";
    }
    for (size_t s = 0; s < e.lacked.size(); ++s) {
      const ItemsetSupport& itemset = e.lacked[s];
      if (json) {
        line += std::string(s ? "," : "") + "{\"items\":" + JsonItems(names_, itemset.items) +
                ",\"support\":" + std::to_string(itemset.support) + ",\"share\":" +
                JsonNumber(static_cast<double>(itemset.support) / records_) + "}";
      } else {
        // Instead closes the line with what the record holds in those columns, so a reader sees
        // why the itemset doesn't fit.
        line += "    " + TextItems(names_, itemset.items) + " (support " +
                std::to_string(itemset.support) + " of " + std::to_string(records_) + ", " +
                Share(static_cast<uint64_t>(itemset.support), records_) + ")" +
                Instead(e.record, itemset.items) + "\n";
      }
    }
    Put(json ? line + "]}\n" : line);
  }

  void Otey(const OteyExplanation& e) {
    const bool json = Json();
    std::string line;
    if (json) {
      line = Head(e.record) + ",\"rank\":" + std::to_string(e.rank) + ",\"score\":" +
             JsonNumber(e.score) + ",\"smallest_size\":" + std::to_string(e.smallestSize) +
             ",\"smallest_count\":" + std::to_string(e.smallestCount) + ",\"items\":" +
             std::to_string(e.items.size()) + ",\"attributes\":" +
             std::to_string(e.infrequent.size()) + ",\"enumerated\":" +
             (e.enumerated ? "true" : "false") + ",\"infrequent_by_size\":[";
      // Index t counts the subsets of t + 1 values, so the array has one entry per column and its
      // size serves as the number of attributes.
      for (size_t t = 0; t < e.infrequent.size(); ++t) {
        line += (t ? "," : "") + std::to_string(e.infrequent[t]);
      }
      line += "],\"subsets\":[";
    } else {
      line = Head(e.record) + ", rank " + std::to_string(e.rank) + " of " +
             std::to_string(records_) + "; score " + Number(e.score) + "\n";
      // A missing value yields no item, so 16 columns with 14 items leave 2 missing. The min keeps
      // the unsigned subtraction from wrapping round should there be more items than columns.
      const size_t missing = e.infrequent.size() - std::min(e.items.size(), e.infrequent.size());
      if (missing != 0) {
        line += "  " + std::to_string(missing) + " of its " + std::to_string(e.infrequent.size()) +
                (missing == 1 ? " columns holds" : " columns hold") +
                " no item (missing values): the score counts the subsets of all " +
                std::to_string(e.infrequent.size()) + " columns, those subsets as infrequent\n";
      }
      // The order of these tests matters: a smallest size of 0 means "all frequent" only once a
      // search has been made over at least one value.
      if (!e.enumerated) {
        line += "  its combinations are too many to search for the smallest infrequent ones\n";
      } else if (e.items.empty()) {
        line += "  it holds no value to combine\n";
      } else if (e.smallestSize == 0) {
        line += "  every combination of the values it holds is frequent\n";
      } else {
        line += "  " + std::to_string(e.smallestCount) + " infrequent combination" +
                (e.smallestCount == 1 ? "" : "s") + " of " + std::to_string(e.smallestSize) +
                " value" + (e.smallestSize == 1 ? "" : "s") + " (weight 1/" +
                std::to_string(e.smallestSize) + " each), the rarest:\n";
      }
    }
    for (size_t s = 0; s < e.subsets.size(); ++s) {
      const ItemsetSupport& subset = e.subsets[s];
      if (json) {
        line += std::string(s ? "," : "") + "{\"items\":" + JsonItems(names_, subset.items) +
                ",\"support\":" + std::to_string(subset.support) + ",\"share\":" +
                JsonNumber(static_cast<double>(subset.support) / records_) + "}";
      } else {
        line += "    " + TextItems(names_, subset.items) + " (support " +
                std::to_string(subset.support) + " of " + std::to_string(records_) + ", " +
                Share(static_cast<uint64_t>(subset.support), records_) + ")\n";
      }
    }
    // The text puts these counts last, while JSON has them before the subsets. They show how the
    // score arises: "1: 1 2: 1" is one subset of one value and one of two, 1 + 1/2 = 1.5.
    if (!json) {
      line += "  infrequent subsets by size, as the score counts them (size: count):";
      for (size_t t = 0; t < e.infrequent.size(); ++t) {
        line += " " + std::to_string(t + 1) + ": " + std::to_string(e.infrequent[t]);
      }
      line += "\n";
    }
    Put(json ? line + "]}\n" : line);
  }

  void Entropy(const EntropyExplanation& e, bool picks) {
    const bool json = Json();
    std::string line;
    if (json) {
      // With picks set, JSON writes the pick for unflagged records too, so the objects of a run
      // share the same keys; the text names it for flagged records only.
      line = Head(e.record) + (picks ? ",\"pick\":" + std::to_string(e.pick) : "") +
             ",\"with_record\":" + JsonNumber(e.withRecord) + ",\"without_record\":" +
             JsonNumber(e.withoutRecord) + ",\"drop\":" + JsonNumber(e.drop) + ",\"columns\":[";
    } else {
      // The verb carries the sign and the amount is printed positive: a drop of -0.1070 reads
      // "raises their entropy by 0.1070". A drop of exactly 0 reads as lowering.
      line = Head(e.record) +
             (picks && e.flagged ? ", pick " + std::to_string(e.pick) + " of " +
                                       std::to_string(result_.picks.size())
                                 : "") +
             "; taking it out of the unflagged records " +
             (e.drop < 0 ? "raises their entropy by " + Bits(-e.drop)
                         : "lowers their entropy by " + Bits(e.drop)) +
             " bits (" + Bits(e.withRecord) + " -> " + Bits(e.withoutRecord) + ")\n" +
             "  the columns giving most:\n";
    }
    // This explainer is given no limit, so the cut is made here and for text alone: JSON lists
    // every column it returned, the text the first request_.limit.
    for (size_t c = 0; c < e.columns.size(); ++c) {
      const ColumnEntropyDrop& column = e.columns[c];
      const int64_t code = static_cast<int64_t>(matrix_.At(e.record, column.column));
      if (json) {
        line += (c ? "," : "") + JsonValue(names_, column.column, code) + ",\"shared_by\":" +
                std::to_string(column.sharedBy) + ",\"drop\":" + JsonNumber(column.drop) + "}";
      } else if (c < request_.limit) {
        line += "    " + names_.Pair(column.column, code) + ": " + Bits(column.drop) +
                " bits (held by " + std::to_string(column.sharedBy) +
                " other unflagged record" + (column.sharedBy == 1 ? "" : "s") + ")\n";
      }
    }
    Put(json ? line + "]}\n" : line);
  }

 private:
  bool Json() const { return request_.format == ExplainFormat::kJson; }

  // The start of every explanation: the method, the record as the output
  // numbers it, its line in the input and its flag.
  std::string Head(uint32_t record) const {
    const size_t line = names_.Table().recordLines[record];
    const bool flagged = result_.flags[record] != 0;
    if (Json()) {
      std::string warnings;
      for (const std::string& warning : request_.warnings) {
        warnings += (warnings.empty() ? "" : ",") + JsonText(warning);
      }
      // The object stays open and callers go on with a comma. The method's name is not escaped, so
      // it must hold no quote or backslash.
      return std::string("{\"method\":\"") + method_.name + "\",\"record\":" +
             std::to_string(record + 1) + ",\"line\":" + std::to_string(line) + ",\"flagged\":" +
             (flagged ? "true" : "false") + ",\"warnings\":[" + warnings + "]";
    }
    return std::string(method_.name) + ": record " + std::to_string(record + 1) + " (line " +
           std::to_string(line) + "): " + (flagged ? "flagged" : "not flagged");
  }

  // What the record holds instead in the columns of a lacked itemset.
  std::string Instead(uint32_t record, const std::vector<uint32_t>& items) const {
    std::string text;
    for (const uint32_t item : items) {
      const size_t column = names_.Item(item).first;
      const double held = matrix_.At(record, column);
      // The cell is compared with an item number, so this works only on a matrix coded by items
      // across the columns, not by codes within each. Items the record does hold are skipped:
      // lacking {red, round} while holding red names only the shape.
      if (held == static_cast<double>(item)) continue;
      // A cell of 0 has no item number to look up, so the missing value is named by its column and
      // code 0.
      const std::string value = held > 0 ? names_.ItemPair(static_cast<uint32_t>(held))
                                         : names_.Pair(column, 0);
      text += (text.empty() ? "; the record has " : ", ") + value;
    }
    return text;
  }

  // A median over an even number of records can fall halfway between two counts: 2.5 keeps its
  // decimal, while 3 prints without one.
  static std::string Count(double value) {
    char text[32];
    std::snprintf(text, sizeof text, value == std::floor(value) ? "%.0f" : "%.1f", value);
    return text;
  }

  // Four decimals are for reading only, and JSON gives the full digits. Each figure is rounded by
  // itself, so a printed drop can differ in the last digit from the two entropies beside it.
  static std::string Bits(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", value);
    return text;
  }

  // The text holds table data and per cent signs, so it must not be used as a format string.
  void Put(const std::string& text) { std::fputs(text.c_str(), stream_); }

  std::FILE* stream_;
  const ExplainRequest& request_;
  const MethodInfo& method_;
  const ValueNames& names_;
  const CodedMatrix& matrix_;
  const DetectionResult& result_;
  uint32_t records_;
};

}  // namespace

// Whatever passes here without a branch of its own in WriteExplanations gets the entropy
// explanation, so a new method needs either a branch there or a refusal here.
bool Explains(const MethodInfo& method) { return std::strcmp(method.name, "comprex") != 0; }

void WriteExplanations(std::FILE* stream, const ExplainRequest& request, const MethodInfo& method,
                       const ValueNames& names, const CodedMatrix& matrix,
                       const DetectionResult& result, const LearnedItemsets& learned) {
  const TableView table = ViewOf(matrix);
  Writer writer(stream, request, method, names, matrix, result);
  // JSON skips this because Head puts the warnings into each object, and plain lines would break
  // the one-object-a-line form. With no records there is nothing to warn about.
  if (request.format == ExplainFormat::kText && !request.records.empty()) {
    for (const std::string& warning : request.warnings) {
      std::fprintf(stream, "%s: explaining a result that means little: %s\n", method.name,
                   warning.c_str());
    }
  }
  // The copy makes the comparisons below compare characters; on the plain C string they would
  // compare pointers.
  const std::string name = method.name;
  if (name == "avf") {
    const AvfExplainer explainer(table, result.scores);
    for (const uint32_t r : request.records) writer.Avf(explainer.Explain(r));
  } else if (name == "fpof") {
    const FpofExplainer explainer(learned, table, result.scores);
    for (const uint32_t r : request.records) writer.Fpof(explainer.Explain(r, request.limit));
  } else if (name == "otey") {
    OteyExplainer explainer(learned, table, result.scores);
    for (const uint32_t r : request.records) writer.Otey(explainer.Explain(r, request.limit));
  } else {
    // Greedy and local search both end up here. They are explained from the flags and picks
    // instead of scores, and only greedy has its pick numbers shown.
    const EntropyExplainer explainer(table, result.flags, result.picks);
    for (const uint32_t r : request.records) writer.Entropy(explainer.Explain(r), name == "greedy");
  }
}
