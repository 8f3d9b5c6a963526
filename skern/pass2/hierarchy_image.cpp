// The .hie file: its head (files, date, error list, root, geometry), the
// hash slots, and the pool blocks that hold the graph, written as they
// stand with their links as encoded addresses.
#include "hierarchy.h"
#include "hierarchy_layout.h"
#include "platform/file.h"
#include "skern/diagnostics.h"
#include "skern/pools.h"

namespace skern2 {

using namespace hie;

namespace {

// The pool blocks go into the file as they stand, their headers included.
static_assert(skern::kBlockHeaderSize == kHieBlockHeaderSize);

// The file's bytes, built in memory and written at once.
struct Image {
  std::string bytes;
  void u16(std::uint32_t v) {
    bytes += static_cast<char>(v & 0xFF);
    bytes += static_cast<char>((v >> 8) & 0xFF);
  }
  void u32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>((v >> (8 * i)) & 0xFF);
  }
};

}  // namespace

std::string HierarchyBuild::hie_name() const {
  std::string base = !run_.opt.hie_file.empty() ? run_.opt.hie_file
                     : !run_.files.empty()      ? run_.files.front().name
                                                : run_.opt.record_file;
  return replace_extension(base, "hie");
}

bool HierarchyBuild::write_hie(const std::string& name) {
  std::FILE* f = plat::open_file(name, plat::OpenMode::WriteBinary);
  if (!f) {
    skern::issue_open_failure("create", ".hie file", name);
    skern::abnormal_end();
  }
  Image out;
  out.bytes.append(reinterpret_cast<const char*>(kHieSignature), sizeof kHieSignature);
  out.u16(run_.settings.global.type_data ? 1 : 0);
  out.u16(static_cast<std::uint32_t>(run_.files.size()));
  for (std::size_t i = 0; i < run_.files.size(); ++i) {
    std::string n = run_.files[i].name;
    if (!n.empty() && n[0] == '(') n.erase(0, 1);
    out.bytes += n + "\n" + run_.files[i].description + "\n";
    out.u32(i < hie_files_.size() ? hie_files_[i] : 0);
  }
  out.bytes += run_.date_text + "\n";
  for (const std::string& e : run_.errors) out.bytes += e + "\n";
  out.bytes += "\n";
  out.u32(root_);

  skern::BlockPool& pool = skern::data_pool();
  std::size_t blocks = pool.blocks_in_use();
  skern::BlockPool::BlockView last = pool.block(blocks ? blocks - 1 : 0);
  out.u16(static_cast<std::uint32_t>(blocks));
  out.u16(last.base ? last.used_with_header() : 0);
  out.u32(graph_.slot_count());
  out.u32(graph_.bucket_size());
  graph_.drop_skipped_pairs();
  std::uint32_t last_address = 0;
  for (std::uint32_t s = 0; s < graph_.slot_count(); ++s)
    if (std::uint32_t first = graph_.slot(s)) {
      out.u32(s);
      out.u32(first);
      last_address = first;
    }
  out.u32(kHieSlotListEnd);
  out.u32(last_address);
  for (std::size_t i = 0; i < blocks; ++i) {
    skern::BlockPool::BlockView v = pool.block(i);
    std::size_t used = i + 1 == blocks ? v.used_with_header() : v.size;
    // The header: the next block's memory address as it stands, the size,
    // the free bytes and the next free byte as an encoded address.
    out.u32(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(v.next_block)));
    out.u32(v.size);
    out.u32(v.free);
    out.u32(static_cast<std::uint32_t>(i * kHieAddressUnit + (v.next_free - v.base)));
    out.bytes.append(reinterpret_cast<const char*>(v.base) + skern::kBlockHeaderSize,
                     used - skern::kBlockHeaderSize);
  }
  bool ok = std::fwrite(out.bytes.data(), 1, out.bytes.size(), f) == out.bytes.size();
  ok = std::fclose(f) == 0 && ok;
  if (!ok) {
    skern::issue(skern::Msg::D5);
    skern::set_error_flag();
    return false;
  }
  std::printf("%s has been built\n", name.c_str());
  return true;
}

}  // namespace skern2
