// Linked into each MEX file only. The C++ runtime linked into the module
// takes its emergency exception pool (about 70 KB) from malloc when the
// module is loaded, and nothing gives it back when the host unloads the
// module: every reload ("clear Korvath") would leak one pool. The runtime's
// own release hook frees it as the module goes. No exception can be thrown
// inside the module after that point.
namespace __gnu_cxx {
void __freeres() noexcept;
}

namespace {

__attribute__((destructor)) void ReleaseRuntimePools() { __gnu_cxx::__freeres(); }

}  // namespace
