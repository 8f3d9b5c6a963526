// The usage text and its paging.
#include "driver.h"

namespace skern::driver {

// The list is built on the first call and shared afterwards, so the returned reference stays valid
// between calls. The views point at string literals, which live as long as the program.
const std::vector<std::string_view>& usage_lines() {
  static const std::vector<std::string_view> lines = {
      "Usage: skern program[.c] project[.lnt] -option -option ...",
      " -ccompiler   : setup macros and keywords for specified compiler",
      " +/-cpp(cxx)        : recognize/don't recognize cxx as a C++ extension",
      " -dvar=value, -uvar : define (undefine) preprocessor variable 'var'",
      " -ext(xxx,yyy,...)  : try xxx, then yyy, etc. as default extensions",
      " -ename       : use ENVIRON block 'name'",
      " +/-fcp       : force/don't force C++ mode without regard for file extension",
      " -header(file) : scan file before each source file",
      " -hhowfile    : use specified howfile rather than the default talmond.how",
      " -ipath       : search specified directory for include files",
      " -ident(@)    : make '@' a valid character in a C symbol",
      " +/-libxxx()  : xxx=class, dir, or h; designate .h files as library headers",
      " +/-lnt(ext)  : recognize/don't recognize .ext as equivalent to .lnt",
      " -lofile      : dump cross-reference to file.xz? in data base format",
      " -lr1 | -lr2  : restrict filenames in headings to one line-start on page 1 or 2",
      " -lrall       : show all filenames in headings on all pages",
      " -l!          : append output to pre-existing file",
      " -l...        : call ARBRO with the valid ARBRO option -l...",
      " -mmodel      : setup for specified memory model",
      " -p[(width)]  : write the preprocessed text instead (to the -o file, if given)",
      " -o           : send output to default output device (prn:)",
      " -ofilename   : send output to filename rather than video display",
      " +/-rw(keyword) : enable/disable specified keyword",
      " -sname         : setup printer using PRINTER block 'name'",
      " -tyes | -tno   : produce a tree? yes or no",
      " -tbuild        : build the .hie file",
      " -tr...         : call ARBRO with the valid ARBRO option -tr...",
      " -tsfile        : save hierarchy database (.hie) as 'file'",
      " -tfsymbol      : use symbol as default root of hierarchy tree",
      " -xyes | no     : generate cross-reference? yes or no",
      " -xrnone        : no x-ref restrictions--show all variables",
      " -xrhdclmsu     : restrict symbols from library Headers unless Def in code or",
      "                  used in Code; restrict Local, Macros; don't Show usages from",
      "                  library headers Unless symbol is defined in the given header",
      " -xs[file]      : save cross-reference database (.xie) as 'file'",
      " -xxfile        : skip first pass and use file[.xie] as input to second pass",
  };
  return lines;
}

// Each text line is preceded by its newline instead of being followed by it, so the cursor rests
// at the end of the last line shown when the prompt comes. The prompt opens with a newline of its
// own for the same reason.
void print_usage(std::FILE* out, const std::function<void()>& wait_enter) {
  // The two banner lines are already on the screen, hence the start at 2.
  int counter = 2;
  bool first = true;
  for (std::string_view line : usage_lines()) {
    // The count is raised before the test. Starting from 2, the first 22 lines bring it to 24, and
    // the 23rd makes it 25 and triggers the prompt before it is printed.
    if (++counter > 24) {
      std::fputs("\n --- More follows ... press Enter to continue ---", out);
      // The prompt does not end in a newline, so a line-buffered stream could hold it back while
      // the program already waits for Enter.
      std::fflush(out);
      // The callback must hold a target once the text needs a second page: calling an empty
      // std::function throws std::bad_function_call.
      wait_enter();
      // The line that caused the pause is printed after this reset without being counted, so a
      // later page takes 25 lines before the next prompt.
      counter = 0;
    }
    if (!first) std::fputc('\n', out);
    // A string_view carries its length and promises no terminating NUL, hence fwrite with a size
    // and not fputs.
    std::fwrite(line.data(), 1, line.size(), out);
    first = false;
  }
  std::fputc('\n', out);  // leave the cursor on a fresh line for the shell
  std::fflush(out);
}

}  // namespace skern::driver
