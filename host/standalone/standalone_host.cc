// The standalone host: arrays, allocator, console and error channel of a MEX
// host, in process. Written from what the modules rely on; nothing here is
// taken from any real host.
#include "host/standalone/standalone_host.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <stdexcept>

// What an mxArray pointer refers to in this host. NewArray zeroes it first, so borrowed starts
// false. Real and imaginary parts are separate blocks, and dimCount is at least 2.
struct StandaloneArray {
  mxClassID classId;
  bool complex;
  bool sparse;
  size_t dimCount;
  size_t dims[8];
  size_t elementSize;
  void* data;
  void* imag;
  bool borrowed;  // data belongs to the caller
};

namespace {

// Host state. The host is a process-wide facility, like a real one.
constexpr uint64_t kLiveMagic = 0x6b6f7276626c6b31ull;  // block in use
// Overwrites kLiveMagic when a block is released; mxFree accepts no mark but kLiveMagic.
constexpr uint64_t kFreedMagic = 0x6b6f727666726565ull;
// Two 8-byte fields fill exactly 16 bytes, so the address just after the header keeps the 16-byte
// alignment of the block.
struct alignas(16) BlockHeader {
  uint64_t magic;
  uint64_t size;
};

// Atomic: a scorer's worker threads allocate too.
std::atomic<long> liveBlocks{0};
// Counts every mxMalloc call, including those that fail by injection.
std::atomic<uint64_t> requests{0};
// An absolute request number, compared with requests; 0 switches the injection off. The same holds
// for throwAt.
uint64_t failAt = 0;
uint64_t throwAt = 0;
standalone::PrintSink printSink = standalone::PrintSink::kCapture;

// Captured console text, in malloc memory.
char* printed = nullptr;
// Excludes the terminating zero, for which AppendPrinted reserves one more byte.
size_t printedLength = 0;
size_t printedCapacity = 0;

// The exception behind both mexErrMsg functions, caught in Call. Fixed buffers keep it from
// allocating strings that could disturb the block counts; longer text is cut at 1023 characters,
// an identifier at 63.
class HostError : public std::exception {
 public:
  explicit HostError(const char* message, const char* identifier = "") {
    // The "%s" keeps percent signs in the message from being read as formats.
    std::snprintf(message_, sizeof message_, "%s", message);
    std::snprintf(identifier_, sizeof identifier_, "%s", identifier);
  }
  const char* what() const noexcept override { return message_; }
  const char* identifier() const { return identifier_; }

 private:
  char message_[1024];
  char identifier_[64];
};

void AppendPrinted(const char* text, size_t length) {
  if (printedLength + length + 1 > printedCapacity) {
    // Doubles from 256 until text and terminator fit: a first text of 300 characters needs 301
    // bytes and gets 512.
    size_t capacity = printedCapacity == 0 ? 256 : printedCapacity;
    while (capacity < printedLength + length + 1) capacity *= 2;
    char* grown = static_cast<char*>(std::realloc(printed, capacity));
    if (grown == nullptr) std::abort();
    printed = grown;
    printedCapacity = capacity;
  }
  std::memcpy(printed + printedLength, text, length);
  printedLength += length;
  printed[printedLength] = '\0';
}

// Characters take one byte here, which lets Text copy a C string directly. The default covers
// double and the 64-bit integers, and also classes whose element count NewArray sets to zero.
size_t ElementSize(mxClassID classId) {
  switch (classId) {
    case mxLOGICAL_CLASS: case mxINT8_CLASS: case mxUINT8_CLASS:
    case mxCHAR_CLASS:
      return 1;
    case mxINT16_CLASS: case mxUINT16_CLASS: return 2;
    case mxINT32_CLASS: case mxUINT32_CLASS: case mxSINGLE_CLASS: return 4;
    default: return 8;
  }
}

// Builds a zero-filled array that the caller owns and releases with mxDestroyArray. Running out of
// memory aborts, so the result is never null.
mxArray* NewArray(mxClassID classId, const size_t* dims, size_t dimCount,
                  mxComplexity complexity, bool sparse) {
  auto* array = static_cast<StandaloneArray*>(std::calloc(1, sizeof(StandaloneArray)));
  if (array == nullptr) std::abort();
  array->classId = classId;
  array->complex = complexity == mxCOMPLEX;
  array->sparse = sparse;
  // Missing dimensions become 1: {5} gives 5x1, and an empty list gives 1x1.
  array->dimCount = dimCount < 2 ? 2 : dimCount;
  array->dims[0] = array->dims[1] = 1;
  for (size_t i = 0; i < dimCount && i < 8; ++i) array->dims[i] = dims[i];
  array->elementSize = ElementSize(classId);
  size_t count = 1;
  for (size_t i = 0; i < array->dimCount; ++i) count *= array->dims[i];
  // Cells, structs and handles carry no numeric data; a sparse matrix here
  // holds no stored element.
  if (classId == mxCELL_CLASS || classId == mxSTRUCT_CLASS ||
      classId == mxFUNCTION_CLASS || sparse) {
    // Only the storage shrinks. The dimensions stay, so a 1x1 sparse matrix still reports one
    // element although none can be read.
    count = 0;
  }
  const size_t bytes = count * array->elementSize;
  // At least one byte is requested, so a null result means failure even for an empty array.
  array->data = std::calloc(bytes == 0 ? 1 : bytes, 1);
  array->imag = array->complex ? std::calloc(bytes == 0 ? 1 : bytes, 1) : nullptr;
  if (array->data == nullptr || (array->complex && array->imag == nullptr)) {
    std::abort();
  }
  return array;
}

}  // namespace

extern "C" {

void* mxGetData(const mxArray* array) { return array->data; }
size_t mxGetM(const mxArray* array) { return array->dims[0]; }
// Folds all dimensions after the first into one, so a 2x3x4 array has M = 2 and N = 12, and M
// times N is the element count.
size_t mxGetN(const mxArray* array) {
  size_t n = 1;
  for (size_t i = 1; i < array->dimCount; ++i) n *= array->dims[i];
  return n;
}
size_t mxGetNumberOfElements(const mxArray* array) {
  return mxGetM(array) * mxGetN(array);
}
mwSize mxGetNumberOfDimensions(const mxArray* array) { return array->dimCount; }
const mwSize* mxGetDimensions(const mxArray* array) { return array->dims; }
mxClassID mxGetClassID(const mxArray* array) { return array->classId; }
bool mxIsComplex(const mxArray* array) { return array->complex; }
bool mxIsSparse(const mxArray* array) { return array->sparse; }
// Relies on the numeric classes standing together in mxClassID, from double to uint64.
bool mxIsNumeric(const mxArray* array) {
  return array->classId >= mxDOUBLE_CLASS && array->classId <= mxUINT64_CLASS;
}
bool mxIsLogical(const mxArray* array) {
  return array->classId == mxLOGICAL_CLASS;
}

// The storage comes from calloc, not mxMalloc, so an output a module returns is not counted as a
// leaked block.
mxArray* mxCreateNumericMatrix_730(mwSize m, mwSize n, mxClassID classId,
                                   mxComplexity complexity) {
  const size_t dims[2] = {m, n};
  return NewArray(classId, dims, 2, complexity, false);
}

void mxDestroyArray(mxArray* array) {
  // Null arrives here from empty or moved-from Array objects and from output slots that were not
  // set.
  if (array == nullptr) return;
  if (!array->borrowed) std::free(array->data);
  std::free(array->imag);
  std::free(array);
}

void* mxMalloc(size_t n) {
  // Numbering comes before the injection checks, so a failed request uses up its number and an
  // injection fires once. The atomic increment gives each thread a number of its own.
  const uint64_t request = ++requests;
  if (failAt != 0 && request == failAt) return nullptr;
  if (throwAt != 0 && request == throwAt) {
    throw std::out_of_range("injected failure in the host allocator");
  }
  auto* header = static_cast<BlockHeader*>(std::malloc(sizeof(BlockHeader) + n));
  if (header == nullptr) return nullptr;
  header->magic = kLiveMagic;
  header->size = n;
  ++liveBlocks;
  // The caller gets the address after the header; mxFree steps back by one header to find it.
  return header + 1;
}

void mxFree(void* block) {
  if (block == nullptr) return;
  BlockHeader* header = static_cast<BlockHeader*>(block) - 1;
  if (header->magic != kLiveMagic) {
    std::fprintf(stderr,
                 "standalone host: mxFree of %p, a block that mxMalloc did not "
                 "hand out (or freed twice)\n",
                 block);
    std::abort();
  }
  header->magic = kFreedMagic;
  --liveBlocks;
  std::free(header);
}

int mexPrintf(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  va_list copy;
  // Measuring the length uses up an argument list, so the first pass works on a copy and the
  // second on the original.
  va_copy(copy, arguments);
  const int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (length > 0) {
    char* text = static_cast<char*>(std::malloc(static_cast<size_t>(length) + 1));
    if (text == nullptr) std::abort();
    std::vsnprintf(text, static_cast<size_t>(length) + 1, format, arguments);
    AppendPrinted(text, static_cast<size_t>(length));
    // The text has already been captured; the sink only adds an echo.
    if (printSink == standalone::PrintSink::kStderr) {
      std::fwrite(text, 1, static_cast<size_t>(length), stderr);
    } else if (printSink == standalone::PrintSink::kStdout) {
      std::fwrite(text, 1, static_cast<size_t>(length), stdout);
    }
    std::free(text);
  }
  va_end(arguments);
  return length;
}

void mexErrMsgTxt(const char* message) { throw HostError(message); }
const char* mexFunctionName(void) { return "standalone"; }

void mexErrMsgIdAndTxt(const char* identifier, const char* format, ...) {
  char text[1024];
  va_list arguments;
  va_start(arguments, format);
  // Cuts at 1023 characters, the same limit as HostError and Call, so nothing more is lost on the
  // way.
  std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  throw HostError(text, identifier);
}

}  // extern "C"

namespace standalone {

Array& Array::operator=(Array&& other) noexcept {
  // Without this test a self-move would destroy the array and leave the object empty.
  if (this != &other) {
    mxDestroyArray(array_);
    array_ = other.array_;
    other.array_ = nullptr;
  }
  return *this;
}

Array::~Array() { mxDestroyArray(array_); }

// Needs a full double array: neither the class nor sparseness is checked, and the count comes from
// the dimensions.
std::vector<double> Array::Values() const {
  const size_t count = mxGetNumberOfElements(array_);
  const double* data = static_cast<const double*>(mxGetData(array_));
  return std::vector<double>(data, data + count);
}

Array Matrix(size_t rows, size_t columns, const std::vector<double>& rowMajor) {
  if (rowMajor.size() != rows * columns) {
    throw std::invalid_argument("Matrix: element count does not match the shape");
  }
  Array array(mxCreateNumericMatrix_730(rows, columns, mxDOUBLE_CLASS, mxREAL));
  double* data = static_cast<double*>(mxGetData(array.get()));
  for (size_t i = 0; i < rows; ++i) {
    // Turns rows into columns: for 2x3, the elements 1 2 3 4 5 6 are stored as 1 4 2 5 3 6. At i =
    // 1, j = 0, data[1] takes rowMajor[3], which is 4.
    for (size_t j = 0; j < columns; ++j) data[i + j * rows] = rowMajor[i * columns + j];
  }
  return array;
}

Array Matrix(size_t rows, size_t columns, std::initializer_list<double> rowMajor) {
  return Matrix(rows, columns, std::vector<double>(rowMajor));
}

Array Scalar(double value) { return Matrix(1, 1, {value}); }

Array OfClass(mxClassID classId, std::initializer_list<size_t> dims,
              mxComplexity complexity) {
  return Array(NewArray(classId, dims.begin(), dims.size(), complexity, false));
}

Array Logical(bool value) {
  Array array = OfClass(mxLOGICAL_CLASS, {1, 1});
  *static_cast<mxLogical*>(mxGetData(array.get())) = value ? 1 : 0;
  return array;
}

Array Int32(int32_t value) {
  Array array = OfClass(mxINT32_CLASS, {1, 1});
  std::memcpy(mxGetData(array.get()), &value, sizeof value);
  return array;
}

Array SparseDouble(size_t rows, size_t columns) {
  const size_t dims[2] = {rows, columns};
  return Array(NewArray(mxDOUBLE_CLASS, dims, 2, mxREAL, true));
}

Array Borrowing(std::initializer_list<size_t> dims, double* elements) {
  // Shaped like any double array, without data of its own.
  const size_t none[2] = {0, 0};
  mxArray* array = NewArray(mxDOUBLE_CLASS, none, 2, mxREAL, false);
  // The 0x0 array came with a one-byte block of its own, which must go before the caller's pointer
  // replaces it. Setting borrowed then stops mxDestroyArray from freeing that pointer.
  std::free(array->data);
  array->dimCount = dims.size() < 2 ? 2 : dims.size();
  array->dims[0] = array->dims[1] = 1;
  for (size_t i = 0; i < dims.size() && i < 8; ++i) array->dims[i] = dims.begin()[i];
  array->data = elements;
  array->borrowed = true;
  return Array(array);
}

Array Text(const char* text) {
  const size_t length = std::strlen(text);
  Array array = OfClass(mxCHAR_CLASS, {1, length});
  // The terminating zero is not copied, so an empty string gives a 1x0 array.
  std::memcpy(mxGetData(array.get()), text, length);
  return array;
}

// Runs the entry between two readings of the allocation counters and turns its outputs, printed
// text and error into a CallResult. The tables of pointers come from malloc to stay out of those
// counts.
CallResult Call(Entry entry, int nlhs, const std::vector<const mxArray*>& inputs) {
  // Room for max(nlhs, 1) outputs, as a MEX host gives, then guard slots.
  const size_t slots = nlhs < 1 ? 1 : static_cast<size_t>(nlhs);
  constexpr size_t kGuards = 8;
  // A marker that is compared but never dereferenced. An entry that stores three outputs with nlhs
  // = 1 overwrites two of the guards.
  mxArray* guard = reinterpret_cast<mxArray*>(static_cast<uintptr_t>(0x6775617264));
  auto** plhs = static_cast<mxArray**>(std::malloc((slots + kGuards) * sizeof(mxArray*)));
  auto** prhs = static_cast<const mxArray**>(
      std::malloc((inputs.size() + 1) * sizeof(mxArray*)));
  if (plhs == nullptr || prhs == nullptr) std::abort();
  for (size_t i = 0; i < slots; ++i) plhs[i] = nullptr;
  for (size_t i = 0; i < kGuards; ++i) plhs[slots + i] = guard;
  for (size_t i = 0; i < inputs.size(); ++i) prhs[i] = inputs.begin()[i];

  // Each call starts with empty text but keeps the buffer and its capacity.
  printedLength = 0;
  if (printed != nullptr) printed[0] = '\0';
  bool failed = false;
  // Plain buffers hold the error until the counters have been read; a std::string could allocate
  // within the measured span.
  char message[1024] = {};
  char identifier[64] = {};
  const long liveBefore = liveBlocks;
  const uint64_t requestsBefore = requests;
  try {
    entry(nlhs, plhs, static_cast<int>(inputs.size()), prhs);
  } catch (const HostError& error) {
    failed = true;
    std::snprintf(message, sizeof message, "%s", error.what());
    std::snprintf(identifier, sizeof identifier, "%s", error.identifier());
  }
  // Must be read before CallResult is filled, since its strings and vector may allocate through
  // mxMalloc. The figure is negative when the entry frees blocks from before the call.
  const long leaked = liveBlocks - liveBefore;
  const uint64_t allocations = requests - requestsBefore;

  CallResult result;
  result.failed = failed;
  result.errorMessage = message;
  result.errorIdentifier = identifier;
  result.printed.assign(printed == nullptr ? "" : printed, printedLength);
  result.leakedBlocks = leaked;
  result.allocations = allocations;
  for (size_t i = 0; i < kGuards; ++i) {
    // Any other value counts as an overrun, even null, which mxDestroyArray accepts.
    if (plhs[slots + i] == guard) continue;
    // A real host would have had its heap overwritten here; keep the
    // finding and release what was stored.
    result.outputOverrun = true;
    mxDestroyArray(plhs[slots + i]);
  }
  // Each Array takes over its pointer, so only the table itself is freed below. Null slots become
  // empty Arrays.
  for (size_t i = 0; i < slots; ++i) result.outputs.emplace_back(plhs[i]);
  std::free(plhs);
  std::free(prhs);
  return result;
}

CallResult Call(Entry entry, int nlhs, std::initializer_list<const mxArray*> inputs) {
  // Naming the vector type selects the other overload; the bare list would call this one again.
  return Call(entry, nlhs, std::vector<const mxArray*>(inputs));
}

long LiveBlocks() { return liveBlocks; }
uint64_t AllocationRequests() { return requests; }
// Turns a relative count into a request number: after 10 requests, n = 1 gives 11, the number the
// next mxMalloc draws.
void FailAllocationAt(uint64_t n) { failAt = n == 0 ? 0 : requests + n; }
void ThrowAtAllocation(uint64_t n) { throwAt = n == 0 ? 0 : requests + n; }
void SetPrintSink(PrintSink sink) { printSink = sink; }

}  // namespace standalone
