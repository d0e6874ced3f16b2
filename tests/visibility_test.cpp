// Hidden visibility, checked on a real shared object that links the kernel:
// the object's own export works, dlsym finds no __cosdf, and the dynamic
// symbol table does not list it.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <elf.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

// Names in the .dynsym section of a 64-bit ELF file.
std::set<std::string> dynamic_symbols(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::set<std::string> names;
  if (file.size() < sizeof(Elf64_Ehdr)) return names;
  Elf64_Ehdr eh;
  std::memcpy(&eh, file.data(), sizeof eh);
  const auto section = [&](std::size_t i) {
    Elf64_Shdr sh;
    std::memcpy(&sh, file.data() + eh.e_shoff + i * eh.e_shentsize, sizeof sh);
    return sh;
  };
  for (std::size_t i = 0; i < eh.e_shnum; ++i) {
    const Elf64_Shdr sym = section(i);
    if (sym.sh_type != SHT_DYNSYM) continue;
    const Elf64_Shdr str = section(sym.sh_link);
    for (std::size_t off = 0; off + sizeof(Elf64_Sym) <= sym.sh_size; off += sizeof(Elf64_Sym)) {
      Elf64_Sym s;
      std::memcpy(&s, file.data() + sym.sh_offset + off, sizeof s);
      names.insert(file.data() + str.sh_offset + s.st_name);
    }
  }
  return names;
}

class SharedObject : public testing::Test {
protected:
  void SetUp() override {
    handle_ = dlopen(COSDF_PROBE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle_, nullptr) << dlerror();
  }
  void TearDown() override {
    if (handle_) dlclose(handle_);
  }
  void* handle_ = nullptr;
};

TEST_F(SharedObject, ExportsItsOwnFunctionThatCallsTheKernel) {
  using Probe = std::uint32_t (*)(double);
  auto probe = reinterpret_cast<Probe>(dlsym(handle_, "cosdf_probe_bits"));
  ASSERT_NE(probe, nullptr) << dlerror();
  EXPECT_EQ(probe(0.5), 0x3F60A940u);
  EXPECT_EQ(probe(0.1), 0x3F7EB898u);
}

TEST_F(SharedObject, DoesNotExportTheKernel) {
  EXPECT_EQ(dlsym(handle_, "__cosdf"), nullptr);
  const auto names = dynamic_symbols(COSDF_PROBE_LIBRARY);
  ASSERT_TRUE(names.count("cosdf_probe_bits")) << "the symbol table reader found nothing";
  EXPECT_FALSE(names.count("__cosdf"));
}

} // namespace
