/*
 * Brings what the core produced back to the host: console text, refusals and result arrays.
 * AnswerRefusal throws for the two kinds it handles, after InCallTerms has put an input refusal
 * into the words of the call. StoreOutputs creates host arrays and places them in plhs, as far as
 * the caller asked for them.
 */
#include "host/mex_door.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "host/call_boundary.h"
#include "host/input_refused.h"
#include "host/mex_api.h"

namespace {

mxArray* NewDoubles(size_t rows, size_t columns) {
  return mxCreateNumericMatrix_730(rows, columns, mxDOUBLE_CLASS, mxREAL);
}

}  // namespace

void HostConsoleSink::Write(std::string_view text) {
  // A string_view need not end in a zero, so the precision bounds what is printed.
  mexPrintf("%.*s", static_cast<int>(text.size()), text.data());
}

namespace {

// Null means that the refusal has no subject or the call no such input; InCallTerms then leaves
// the message as it is.
const char* NameOf(RefusalSubject subject, const CallInputNames& names) {
  switch (subject) {
    case RefusalSubject::kTable: return names.table;
    case RefusalSubject::kMinimumSupport: return names.minimumSupport;
    case RefusalSubject::kK: return names.k;
    case RefusalSubject::kNone: break;
  }
  return nullptr;
}

// The cast matters: isalnum is undefined for a negative char other than EOF.
bool WordCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Where `phrase` first stands in `text` as a word of its own (so that "k"
// is not found inside "kept"), or npos.
size_t FindWord(std::string_view text, std::string_view phrase) {
  // A rejected hit moves the search on by one character. In "kept as is: the k here" the k at 0 is
  // followed by a letter, so the later, free-standing k is found.
  for (size_t at = text.find(phrase); at != std::string_view::npos;
       at = text.find(phrase, at + 1)) {
    const size_t end = at + phrase.size();
    const bool before = at == 0 || !WordCharacter(text[at - 1]);
    const bool after = end == text.size() || !WordCharacter(text[end]);
    if (before && after) return at;
  }
  return std::string_view::npos;
}

}  // namespace

RefusalText InCallTerms(const Refusal& refusal, const CallInputNames& names) {
  RefusalText out{};
  const std::string_view message = refusal.message;
  const char* name = NameOf(refusal.subject, names);
  const size_t at = name != nullptr ? FindWord(message, SubjectPhrase(refusal.subject))
                                    : std::string_view::npos;
  if (at == std::string_view::npos) {
    std::snprintf(out.text, sizeof out.text, "%.*s", static_cast<int>(message.size()),
                  message.data());
    return out;
  }
  // For "k must be 3 or less" and the name "input 2 (k)", at is 0 and the rest is " must be 3 or
  // less". Later occurrences of the phrase stay in the rest unchanged.
  const std::string_view rest = message.substr(at + std::strlen(SubjectPhrase(refusal.subject)));
  std::snprintf(out.text, sizeof out.text, "%.*s%s%.*s", static_cast<int>(at), message.data(),
                name, static_cast<int>(rest.size()), rest.data());
  return out;
}

void AnswerRefusal(const Refusal& refusal, const CallInputNames& names) {
  if (refusal.kind == RefusalKind::kInput) RefuseInput("%s", InCallTerms(refusal, names).text);
  // CallFailure copies the text into itself, so it outlives the refusal while the stack unwinds.
  if (refusal.kind == RefusalKind::kMemoryBudget) throw CallFailure(refusal.message.c_str());
}

void StoreOutputs(const GatewayArgs& args, int offered, size_t records,
                  const DetectionResult& result) {
  // With offered 3, nlhs 0 gives 1 output and nlhs 2 gives 2; with offered 2, nlhs 3 gives 2.
  const int stored = std::min(offered, std::max(args.nlhs, 1));
  mxArray* flags = NewDoubles(records, 1);
  // The host creates numeric arrays filled with zeros, so a result of another size, such as an
  // empty one, leaves a zero column of the right height.
  if (result.flags.size() == records) {
    double* out = static_cast<double*>(mxGetData(flags));
    for (size_t i = 0; i < records; ++i) out[i] = static_cast<double>(result.flags[i]);
  }
  args.plhs[0] = flags;
  if (stored > 1) {
    mxArray* time = NewDoubles(1, 1);
    *static_cast<double*>(mxGetData(time)) = result.milliseconds;
    args.plhs[1] = time;
  }
  if (stored > 2) {
    mxArray* scores = NewDoubles(records, 1);
    // Checked apart from the flags: a result may hold one without the other.
    if (result.scores.size() == records) {
      std::copy(result.scores.begin(), result.scores.end(),
                static_cast<double*>(mxGetData(scores)));
    }
    args.plhs[2] = scores;
  }
}
