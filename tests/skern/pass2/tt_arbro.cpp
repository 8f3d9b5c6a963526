// A stand-in for the tree viewer, for the tests of skern2: it reads the
// .hie file it is started on, follows every encoded address of the graph,
// and writes what it found as text to the file named by TT_ARBRO_OUT, after
// its argument vector. It exits with TT_ARBRO_STATUS (default 0), or 3 when
// the .hie file is malformed.
//   arbro "<file.hie>" -l$[+] ["-o<listing>"] [options...]
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Reads go through a byte string held in memory. A failed read sets bad, which is never cleared,
// and yields 0 or an empty string, so callers may read several fields in a row and test bad once
// afterwards.
struct Image {
  std::string bytes;
  std::size_t pos = 0;
  bool bad = false;

  // Little-endian read at an absolute offset, leaving pos alone: bytes 34 12 with width 2 give
  // 0x1234. The cast to unsigned char keeps bytes from 0x80 up from being sign-extended into the
  // higher bits.
  std::uint32_t u(std::size_t at, int width) {
    if (at + width > bytes.size()) {
      bad = true;
      return 0;
    }
    std::uint32_t v = 0;
    for (int i = 0; i < width; ++i) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    return v;
  }
  std::uint32_t next(int width) {
    std::uint32_t v = u(pos, width);
    pos += width;
    return v;
  }
  // The newline is consumed but not returned. Without one, pos stays where it is.
  std::string line() {
    std::size_t nl = bytes.find('\n', pos);
    if (nl == std::string::npos) {
      bad = true;
      return "";
    }
    std::string s = bytes.substr(pos, nl - pos);
    pos = nl + 1;
    return s;
  }
};

std::string visible(std::string s) {
  for (char& c : s) {
    if (c == 0x03) c = '|';
    if (c == 0x02) c = '^';
  }
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  const char* out_name = std::getenv("TT_ARBRO_OUT");
  std::ofstream out(out_name ? out_name : "arbro.out", std::ios::binary);
  for (int i = 1; i < argc; ++i) out << "arg " << argv[i] << "\n";
  if (argc < 2) return 3;
  std::string name = argv[1];
  // The name may arrive with literal quotes around it, which would not open as a path.
  if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
  std::ifstream in(name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  Image im{s.str()};
  if (im.next(1) != 0xFF || im.next(1) != 0xB7) {
    out << "bad signature\n";
    return 3;
  }
  out << "type_data " << im.next(2) << "\n";
  unsigned files = im.next(2);
  for (unsigned i = 0; i < files && !im.bad; ++i) {
    std::string n = im.line();
    std::string d = im.line();
    std::uint32_t flags = im.next(4);
    out << "file " << i << " " << n << " [" << d << "] 0x" << std::hex << flags << std::dec << "\n";
  }
  out << "date " << im.line() << "\n";
  // An empty line ends the error section; a failed read also returns an empty string, so the loop
  // stops either way.
  for (std::string l = im.line(); !l.empty() && !im.bad; l = im.line()) out << "error " << l << "\n";
  std::uint32_t root = im.next(4);
  unsigned blocks = im.next(2);
  unsigned last_used = im.next(2);
  std::uint32_t slots = im.next(4);
  std::uint32_t bucket = im.next(4);
  out << "root " << root << "\nblocks " << blocks << " slots " << slots << " bucket " << bucket << "\n";
  std::vector<std::pair<std::uint32_t, std::uint32_t>> heads;
  for (;;) {
    std::uint32_t slot = im.next(4);
    std::uint32_t addr = im.next(4);
    // This test must precede the push: a read past the end returns 0, never the end mark, and the
    // loop would go on for ever. The end mark's own address word has been read by now, so pos
    // stands at the first block.
    if (im.bad) break;
    if (slot == 0xFFFFFFFFu) break;
    heads.push_back({slot, addr});
  }
  // The blocks follow: each full (its size from its header) but the last.
  std::vector<std::size_t> start;
  std::size_t at = im.pos;
  for (unsigned b = 0; b < blocks && !im.bad; ++b) {
    start.push_back(at);
    std::uint32_t size = im.u(at + 4, 4);
    // The last block counts only last_used bytes, so the sum must land exactly on the end of the
    // file.
    at += b + 1 == blocks ? last_used : size;
  }
  if (im.bad || at != im.bytes.size()) {
    out << "bad layout\n";
    return 3;
  }
  // The high 16 bits select the block, the low 16 the offset in it: 0x00010020 is start[1] + 0x20.
  // Address 0 ends a chain, so callers test for it first.
  auto addr = [&](std::uint32_t a) -> std::size_t {
    std::size_t b = a >> 16;
    if (b >= start.size()) {
      im.bad = true;
      return 0;
    }
    return start[b] + (a & 0xFFFF);
  };
  // An entry holds the next address at 0, a signed number at 4 and a flag byte at 8, shown only if
  // nonzero, as in "[5/1 -3]". The guard ends a chain that loops back on itself after 100000
  // entries.
  auto list = [&](std::uint32_t head) {
    std::string text = "[";
    int guard = 0;
    for (std::uint32_t e = head; e && !im.bad && guard < 100000; e = im.u(addr(e), 4), ++guard) {
      std::size_t p = addr(e);
      if (text.size() > 1) text += " ";
      text += std::to_string(static_cast<std::int32_t>(im.u(p + 4, 4)));
      unsigned flag = im.u(p + 8, 1);
      if (flag) text += "/" + std::to_string(flag);
    }
    return text + "]";
  };
  for (const auto& [slot, first] : heads) {
    for (std::uint32_t b = first; b && !im.bad; b = im.u(addr(b), 4)) {
      std::size_t p = addr(b);
      // After the 4-byte link come bucket pairs of number and node address, 8 bytes each: pair 2
      // has its number at p + 20 and its node at p + 24. Number 0 marks an empty pair.
      for (std::uint32_t i = 0; i < bucket && !im.bad; ++i) {
        std::uint32_t number = im.u(p + 4 + 8 * i, 4);
        std::uint32_t node = im.u(p + 8 + 8 * i, 4);
        if (!number) continue;
        std::size_t n = addr(node);
        std::string text;
        for (std::size_t k = n + 33; k < im.bytes.size() && im.bytes[k]; ++k) text += im.bytes[k];
        out << "node " << static_cast<std::int32_t>(number) << " " << visible(text) << " flags 0x" << std::hex
            << im.u(n + 30, 1) << " 0x" << im.u(n + 31, 1) << std::dec << " at "
            << static_cast<std::int16_t>(im.u(n + 24, 2)) << ":" << im.u(n + 20, 4)
            << " by " << list(im.u(n, 4)) << " refs " << list(im.u(n + 4, 4));
        // Nonzero only for a node with a further record, which holds four list heads in a row.
        if (std::uint32_t c = im.u(n + 8, 4)) {
          std::size_t cp = addr(c);
          out << " members " << list(im.u(cp, 4)) << " friends " << list(im.u(cp + 4, 4)) << " bases "
              << list(im.u(cp + 8, 4)) << " derived " << list(im.u(cp + 12, 4));
        }
        out << "\n";
      }
    }
  }
  // Nodes printed before the bad address stay in the output, and status 3 takes precedence over
  // TT_ARBRO_STATUS.
  if (im.bad) {
    out << "bad address\n";
    return 3;
  }
  const char* status = std::getenv("TT_ARBRO_STATUS");
  return status ? std::atoi(status) : 0;
}
