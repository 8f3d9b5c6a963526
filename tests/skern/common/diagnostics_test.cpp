// The coded messages: their forms, the error flag, the abnormal end and the
// interrupt flag.
#include "skern/diagnostics.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <string>

#include "capture.h"
#include "platform/error.h"
#include "skern/pools.h"

namespace skern {
namespace {

using testing_support::MessageCapture;

TEST(FormatText, ConvertsAsTheCConversionsDo) {
  struct Case {
    const char* fmt;
    // An initializer_list does not own its values. They live as long as the cases array built from
    // these braces; a copy of a Case kept longer would dangle.
    std::initializer_list<MsgArg> args;
    const char* expected;
  };
  // Worked values: 70000 - 65536 is 4464, -1 as an unsigned 16-bit number is 65535, and the low 32
  // bits of 0x1FFFFFFFF are 4294967295. An unknown conversion such as %q is copied as it stands.
  const Case cases[] = {
      {"%s at %hu: %s", {"talmond.how", 12, "A5"}, "talmond.how at 12: A5"},
      {"%hd", {70000}, "4464"},                // cut to 16 bits
      {"%hd", {-1}, "-1"},
      {"%hu", {-1}, "65535"},
      {"%hX", {0x1234ABCD}, "ABCD"},
      {"0x%lx", {0x4000}, "0x4000"},
      {"%lu", {0x1FFFFFFFFLL}, "4294967295"},  // long is 32 bits
      {"%ld", {-5}, "-5"},
      {"%d%%", {42}, "42%"},
      {"[%s]", {}, "[]"},                      // missing argument prints nothing
      {"%s", {17}, "17"},
      {"%q stays", {}, "%q stays"},
  };
  for (const Case& c : cases) EXPECT_EQ(format_text(c.fmt, c.args), c.expected) << c.fmt;
}

TEST(LocatedForm, PlacesTheMessageAtFileAndLine) {
  struct Case {
    const char* file;
    unsigned line;
    const char* text;
    bool second_pass;
    const char* expected;
  };
  const Case cases[] = {
      {"talmond.how", 12, "widht = 80", false,
       "talmond.how at 12: A5:unknown or unexpected identifier\n  widht = 80\n"},
      {"", 0, "", false, "Error: A5:unknown or unexpected identifier\n"},
      {"talmond.how", 3, "", false, "talmond.how at 3: A5:unknown or unexpected identifier\n"},
      // The current text is cut at its first control character.
      {"a.c", 7, "int x;\tint y;", false, "a.c at 7: A5:unknown or unexpected identifier\n  int x;\n"},
      // The second pass begins the form with a newline.
      {"m.c", 70000, "", true, "\nm.c at 4464: A5:unknown or unexpected identifier\n"},
  };
  for (const Case& c : cases) {
    // One capture per case: its constructor clears the error flag and the location, and its
    // destructor turns the second pass off again, so the last case does not change later tests.
    MessageCapture cap;
    set_location(c.file, c.line);
    set_current_text(c.text);
    set_second_pass(c.second_pass);
    issue(Msg::A5);
    EXPECT_EQ(cap.out(), c.expected);
    EXPECT_TRUE(error_flag());
  }
}

TEST(PlainForm, PrintsTheTextAndAppliesTheOutcome) {
  struct Case {
    Msg id;
    std::initializer_list<MsgArg> args;
    const char* expected;
    // Whether the message counts as an error. U33 and U39 are printed but leave the flag clear.
    bool sets_flag;
  };
  const Case cases[] = {
      {Msg::U17, {"-q"}, "U17:unknown option '-q' in command line\n", true},
      {Msg::U8, {"-sfoo"}, "U8: option '-sfoo' is incorrect or incomplete \n", true},
      {Msg::U18, {"-lt30"}, "U18:numeric value out of range in '-lt30'\n", true},
      {Msg::U33, {"x.c", 7}, "U33: Ignoring invalid symbol number in x.c*7\n", false},
      {Msg::U39, {-3}, "\nU39: Internal x-ref to tree interchange error -3\n", false},
      {Msg::A17, {}, "Error: A17: Can't use -xsfile and -xxfile at the same time\n", true},
  };
  for (const Case& c : cases) {
    MessageCapture cap;
    issue(c.id, c.args);
    EXPECT_EQ(cap.out(), c.expected);
    EXPECT_EQ(error_flag(), c.sets_flag) << c.expected;
  }
}

TEST(PlainForm, InternalErrorPrefixTakesTheLeadingPercentS) {
  // The prefix fills the first %s of the template without using up an argument, so the 1 still
  // lands in the buffer number.
  EXPECT_EQ(format_message(Msg::U35, {1}), "U35: INTERNAL ERROR - File name buffer #1 overflow\n");
  EXPECT_EQ(format_message(Msg::D9), "D9:INTERNAL ERROR - .tmp file structure error\n");
  EXPECT_EQ(format_message(Msg::U38, {1004, 12, "a.c", "text"}), "U38/1004 @ Line 12 in file a.c: text");
  // Lines are unsigned 16-bit numbers.
  EXPECT_EQ(format_message(Msg::U38, {5, 40000, "a.c", "t"}), "U38/5 @ Line 40000 in file a.c: t");
}

TEST(OpenCreateForm, NamesVerbObjectAndOptionalName) {
  struct Case {
    const char* verb;
    const char* object;
    const char* name;
    const char* expected;
  };
  const Case cases[] = {
      {"open", "talmond.how", "", "U14:can't open talmond.how\n"},
      {"create", "temporary file", "/tmp/talmond1.tmp", "U14:can't create temporary file (/tmp/talmond1.tmp)\n"},
      {"seek after reopening", "output file", "", "U14:can't seek after reopening output file\n"},
  };
  for (const Case& c : cases) {
    MessageCapture cap;
    issue_open_failure(c.verb, c.object, c.name);
    EXPECT_EQ(cap.out(), c.expected);
    EXPECT_TRUE(error_flag());
  }
  // The same form reached through issue, with verb, object and name as plain arguments.
  MessageCapture cap;
  issue(Msg::U14, {"create", ".hie file", "prog.hie"});
  EXPECT_EQ(cap.out(), "U14:can't create .hie file (prog.hie)\n");
}

TEST(SystemErrorForm, AppendsTheSystemTextOnTheErrorStream) {
  MessageCapture cap;
  // issue takes the reason from the last error, so it is set right before the call. The expected
  // text comes from error_text because its wording differs between systems.
  plat::set_last_error(2);
  std::string reason = plat::error_text(2);
  ASSERT_FALSE(reason.empty());
  issue(Msg::U31, {"skern1"});
  EXPECT_EQ(cap.err(), "U31: Couldn't invoke skern1: " + reason + "\n");
  EXPECT_EQ(cap.out(), "");
  // Set again, since the calls in between may have changed the last error.
  plat::set_last_error(2);
  issue(Msg::U20);
  EXPECT_EQ(cap.err(), "U20:Couldn't invoke ARBRO: " + reason + "\n");
}

TEST(ErrorFlag, WarningsLeaveItAlone) {
  MessageCapture cap;
  issue(Msg::D7);
  EXPECT_FALSE(error_flag());
  issue(Msg::U17, {"-z"});
  EXPECT_TRUE(error_flag());
  clear_error_flag();
  EXPECT_FALSE(error_flag());
}

// The abnormal-end tests run in a child process (death tests); the hook
// shows itself on the error stream, which the test inspects.
void marker_hook() { std::fputs("[hook ran]", stderr); }
// Calls issue with a message that itself ends the run. The nested call must print and return
// without starting the hook again, or the closing marker would not appear.
void reentering_hook() {
  std::fputs("[hook]", stderr);
  issue(Msg::B4);  // ends the run again: only prints
  std::fputs("[hook done]", stderr);
}

TEST(AbnormalEndDeathTest, RunsTheHookOnceAndExitsWithOne) {
  // In this style the child process starts the test program afresh and runs this test up to the
  // statement, instead of forking in the middle of it.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        set_message_streams(stderr, stderr);
        set_abnormal_end_hook(marker_hook);
        issue(Msg::U6);
      },
      ::testing::ExitedWithCode(1), "U6:no output options selected\n\\[hook ran\\]");
  // The $ after the closing marker proves that nothing follows it, so the hook was not run a
  // second time.
  EXPECT_EXIT(
      {
        set_message_streams(stderr, stderr);
        set_abnormal_end_hook(reentering_hook);
        issue(Msg::D10, {"xx"});
      },
      ::testing::ExitedWithCode(1),
      "D10: need an output file with -xxfile\n\\[hook\\]B4:error while writing to output device\n\\[hook done\\]$");
  // With a location set, this message takes the located form, and the hook still runs after the
  // text.
  EXPECT_EXIT(
      {
        set_message_streams(stderr, stderr);
        set_location("talmond.how", 4);
        set_abnormal_end_hook(marker_hook);
        issue(Msg::U3);
      },
      ::testing::ExitedWithCode(1), "talmond.how at 4: U3:out of memory\n\\[hook ran\\]");
}

TEST(AbnormalEndDeathTest, U22ExitsWithoutTheHook) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Anchored at both ends, so a marker from the hook would make the match fail.
  EXPECT_EXIT(
      {
        set_message_streams(stderr, stderr);
        set_abnormal_end_hook(marker_hook);
        issue(Msg::U22);
      },
      ::testing::ExitedWithCode(1), "^U22: You must use skern.exe to invoke skern2.exe\n$");
}

// The exit hook returns control to an in-process driver: the clean-up hook
// runs at every abnormal end, and the messages that exit at once reach it
// too, with the status the process would have ended with.
struct Escaped {
  // The status the process would have ended with, carried out of issue by the exception.
  int status;
};
int g_cleanups = 0;
void counting_hook() { ++g_cleanups; }
// A hook declared noreturn may not come back to its caller; throwing is how it leaves while the
// process goes on.
[[noreturn]] void throwing_exit(int status) { throw Escaped{status}; }

TEST(ExitHook, ReturnsControlInsteadOfEndingTheProcess) {
  testing_support::MessageCapture capture;
  set_abnormal_end_hook(counting_hook);
  set_exit_hook(throwing_exit);
  g_cleanups = 0;
  // The first two messages run counting_hook before throwing_exit, while U22 goes straight to the
  // exit, hence 2 clean-ups for 3 messages.
  for (Msg m : {Msg::U6, Msg::B4, Msg::U22}) {
    // Starts at -1 so that an issue which returns without throwing fails the comparison with 1.
    int status = -1;
    try {
      issue(m);
    } catch (const Escaped& e) {
      status = e.status;
    }
    EXPECT_EQ(status, 1) << msg_info(m).code;
  }
  EXPECT_EQ(g_cleanups, 2);  // U22 exits without the clean-up
  int status = -1;
  try {
    // The direct call takes the same path as the messages: clean-up first, which makes the count
    // 3, then the exit hook.
    abnormal_end();
  } catch (const Escaped& e) {
    status = e.status;
  }
  EXPECT_EQ(status, 1);
  EXPECT_EQ(g_cleanups, 3);
  EXPECT_NE(capture.out().find("U6:no output options selected\n"), std::string::npos);
  // Both hooks outlive this test. Left in place, throwing_exit would throw Escaped into a later
  // test that does not catch it.
  set_exit_hook(nullptr);
  set_abnormal_end_hook(nullptr);
}

TEST(Interrupt, HandlerOnlySetsTheFlag) {
  install_interrupt();
  EXPECT_FALSE(interrupted());
  // raise returns after the handler has run, so the flag can be read at once. Without the handler
  // the default action of SIGINT would end the test program.
  std::raise(SIGINT);  // the process goes on
  EXPECT_TRUE(interrupted());
  clear_interrupted();
  EXPECT_FALSE(interrupted());
  // Pairs with install_interrupt, so that the handler does not stay on for later tests.
  restore_interrupt();
}

}  // namespace
}  // namespace skern
