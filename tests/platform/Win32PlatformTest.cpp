// The Windows layer on real folders and files, through the real ANSI functions.
// Expects a Japanese system: ANSI code page 932 (under Wine, LC_ALL=ja_JP.UTF-8).
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "engine/codepage/CodePage932Folding.h"
#include "platform/Platform.h"
#include "support/TempFolder.h"

namespace korvane {
namespace {

// Shift-JIS names whose second byte is a backslash: 表 and ソ.
constexpr char kHyou[] = "\x95\x5c";
// In both names the byte 5c is the second half of a character, not a separator. Code that looks
// for backslashes byte by byte would cut the name in two.
constexpr char kSo[] = "\x83\x5c";

// Owns one handle from CreateFileA and closes it when the scope ends. Copying is deleted because
// two owners would close the same handle twice. Only INVALID_HANDLE_VALUE counts as no handle,
// which is what CreateFileA returns on failure; a null handle would pass as valid.
class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() {
    if (IsValid()) CloseHandle(handle_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  bool IsValid() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE Get() const { return handle_; }

 private:
  HANDLE handle_;
};

// GoogleTest builds a new fixture object for each test, so every test here starts with its own
// temporary folder and its own file system.
class Win32PlatformTest : public ::testing::Test {
 protected:
  // Every entry the enumeration delivers, by name; fails the test if it is null.
  std::map<std::string, uint32_t> EnumerateAll(const std::string& pattern) {
    std::map<std::string, uint32_t> entries;
    std::unique_ptr<DirectoryEnumeration> enumeration = fileSystem_->Enumerate(pattern);
    // EXPECT and an explicit return, since the ASSERT macros work only in functions that return
    // void. An empty map then makes the caller's comparison fail as well.
    EXPECT_NE(enumeration, nullptr) << pattern;
    if (!enumeration) return entries;
    DirectoryEntry entry;
    while (enumeration->Next(entry)) {
      // The map refuses a second entry of the same name, so a name delivered twice fails here
      // instead of vanishing in the map.
      EXPECT_TRUE(entries.emplace(entry.Name, entry.Attributes).second) << "twice: " << entry.Name;
    }
    // The loop has already had one false from Next; this further call checks that asking again
    // neither restarts the listing nor repeats its last entry.
    EXPECT_FALSE(enumeration->Next(entry)) << "an ended enumeration stays ended";
    return entries;
  }

  // The whole file through OpenForReading, read in chunks of `chunk` bytes.
  std::string ReadAll(const std::string& path, size_t chunk = 4096) {
    std::unique_ptr<InputFile> file = fileSystem_->OpenForReading(path);
    EXPECT_NE(file, nullptr) << path;
    if (!file) return {};
    std::string content;
    std::vector<char> buffer(chunk);
    // Read gives the number of bytes it stored, 0 at the end, or a negative number on failure. A
    // failure is recorded by the check and also ends the loop, so a broken file cannot keep the
    // test running.
    for (;;) {
      const std::ptrdiff_t got = file->Read(buffer.data(), buffer.size());
      EXPECT_GE(got, 0) << path;
      if (got <= 0) break;
      content.append(buffer.data(), static_cast<size_t>(got));
    }
    EXPECT_EQ(file->Read(buffer.data(), buffer.size()), 0) << "still at the end";
    return content;
  }

  // Members are destroyed in reverse order, so the file system declared below goes before the
  // folder it was reading.
  test::TempFolder folder_;
  std::unique_ptr<FileSystem> fileSystem_ = CreateFileSystem();
};

// The names come out in the map's order, whatever order the system listed them in. The expected
// lists must therefore be sorted by byte value, as unsigned: capitals before small letters, and
// Shift-JIS lead bytes such as 95 after all ASCII.
std::vector<std::string> NamesOf(const std::map<std::string, uint32_t>& entries) {
  std::vector<std::string> names;
  for (const auto& [name, attributes] : entries) names.push_back(name);
  return names;
}

TEST_F(Win32PlatformTest, EnumerationDeliversLongNamesWithTheirAttributes) {
  const std::string longName = "A long file name.markdown";
  folder_.WriteFile(longName, "x");
  folder_.MakeFolder("Folder with spaces");
  // A folder and a file whose names both contain the byte 5c. Listing the folder and then its
  // inside shows that neither name is split there.
  folder_.WriteFile(std::string(kHyou) + "/" + kSo + ".txt", "x");

  const auto entries = EnumerateAll(folder_.PathOf("*"));
  EXPECT_EQ(NamesOf(entries), (std::vector<std::string>{".", "..", longName, "Folder with spaces",
                                                        std::string(kHyou)}));
  for (const auto& [name, attributes] : entries) {
    if (name == "." || name == "..") continue;
    // The same bits GetFileAttributesA reports for the entry, never an alias's.
    EXPECT_EQ(attributes, GetFileAttributesA(folder_.PathOf(name).c_str())) << name;
  }
  // The comparison above would also hold if both sides were wrong about a folder, so the directory
  // bit is checked on its own for one file and two folders.
  EXPECT_EQ(entries.at(longName) & kAttributeDirectory, 0u);
  EXPECT_NE(entries.at("Folder with spaces") & kAttributeDirectory, 0u);
  EXPECT_NE(entries.at(kHyou) & kAttributeDirectory, 0u);

  const auto inside = EnumerateAll(folder_.PathOf(std::string(kHyou) + "/*.txt"));
  EXPECT_EQ(NamesOf(inside), (std::vector<std::string>{std::string(kSo) + ".txt"}));
}

TEST_F(Win32PlatformTest, SubfolderEnumerationHoldsDotAndDotDot) {
  folder_.WriteFile("sub/inner.txt", "x");
  const auto entries = EnumerateAll(folder_.PathOf("sub/*"));
  EXPECT_EQ(NamesOf(entries), (std::vector<std::string>{".", "..", "inner.txt"}));
  EXPECT_NE(entries.at(".") & kAttributeDirectory, 0u);
  EXPECT_NE(entries.at("..") & kAttributeDirectory, 0u);
  EXPECT_EQ(entries.at("inner.txt") & kAttributeDirectory, 0u);
}

TEST_F(Win32PlatformTest, SystemMatchesWildcardsIgnoringCaseAndThroughShortNames) {
  folder_.WriteFile("a.txt", "x");
  folder_.WriteFile("page.html", "x");
  folder_.WriteFile("readme", "x");
  const struct {
    const char* pattern;
    std::vector<std::string> names;
  } cases[] = {
      {"*.TXT", {"a.txt"}},      {"A.Txt", {"a.txt"}},
      {"?.txt", {"a.txt"}},      {"*.htm", {"page.html"}},  // by the alias PAGE~xxx.HTM
      {"*.html", {"page.html"}}, {"read*", {"readme"}},
  };
  // The system does the matching, so each list holds exactly what it finds among the three files.
  // "readme" has no extension and must stay out of all the patterns with a dot.
  for (const auto& c : cases) {
    EXPECT_EQ(NamesOf(EnumerateAll(folder_.PathOf(c.pattern))), c.names) << c.pattern;
  }
}

TEST_F(Win32PlatformTest, EnumerationThatCannotStartIsNull) {
  folder_.WriteFile("a.txt", "x");
  // Four ways to have nothing to list: a folder that does not exist, an existing folder where no
  // name matches, a file used as a folder, and a drive expected to be absent. A caller sees the
  // same null for each and cannot tell them apart.
  for (const std::string& pattern : {folder_.PathOf("missing/*"), folder_.PathOf("*.xyz"),
                                     folder_.PathOf("a.txt/*"), std::string("Q:\\nowhere\\*")}) {
    EXPECT_EQ(fileSystem_->Enumerate(pattern), nullptr) << pattern;
  }
}

TEST_F(Win32PlatformTest, AttributesSetBySetFileAttributesShowInEntries) {
  const struct {
    const char* name;
    DWORD attributes;
  } cases[] = {
      {"hidden.txt", FILE_ATTRIBUTE_HIDDEN},
      {"system.txt", FILE_ATTRIBUTE_SYSTEM},
      {"both.txt", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM},
      {"readonly.txt", FILE_ATTRIBUTE_READONLY},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(SetFileAttributesA(folder_.WriteFile(c.name, "x").c_str(), c.attributes)) << c.name;
  }
  // As on Windows, a leading dot hides nothing (Wine: ShowDotFiles=Y).
  folder_.WriteFile(".dotfile", "x");
  const std::string hiddenFolder = folder_.MakeFolder("hidden folder");
  ASSERT_TRUE(SetFileAttributesA(hiddenFolder.c_str(), FILE_ATTRIBUTE_HIDDEN));

  const auto entries = EnumerateAll(folder_.PathOf("*"));
  // Only these three bits are compared, as the system may set others, such as the archive bit, on
  // a new file. The cases hold Windows FILE_ATTRIBUTE values, so the check also requires the
  // kAttribute constants to have the same values.
  const uint32_t kept = kAttributeReadOnly | kAttributeHidden | kAttributeSystem;
  for (const auto& c : cases) {
    // Checked first because at() throws for a name that was not listed, which would hide the name
    // from the failure message.
    ASSERT_EQ(entries.count(c.name), 1u) << c.name;
    EXPECT_EQ(entries.at(c.name) & kept, c.attributes) << c.name;
    EXPECT_EQ(entries.at(c.name) & kAttributeDirectory, 0u) << c.name;
  }
  ASSERT_EQ(entries.count("hidden folder"), 1u);
  EXPECT_EQ(entries.at("hidden folder") & (kAttributeHidden | kAttributeDirectory),
            kAttributeHidden | kAttributeDirectory);
  ASSERT_EQ(entries.count(".dotfile"), 1u);
  EXPECT_EQ(entries.at(".dotfile") & kept, 0u) << "is ShowDotFiles=Y set in the Wine prefix?";
}

TEST_F(Win32PlatformTest, HasAttributesForWhatExists) {
  folder_.WriteFile("sub/file.txt", "x");
  folder_.MakeFolder(kHyou);
  const struct {
    std::string path;
    bool exists;
  } cases[] = {
      {folder_.Path(), true},
      {folder_.PathOf("sub\\"), true},
      {folder_.PathOf("sub"), true},
      {folder_.PathOf("sub/file.txt"), true},
      {folder_.PathOf(std::string(kHyou) + "\\"), true},
      {folder_.PathOf("missing\\"), false},
      {folder_.PathOf("missing"), false},
      {folder_.PathOf("missing/file.txt"), false},
      {folder_.PathOf("sub/other.txt"), false},
  };
  // The path of the folder kHyou with a backslash added ends in the bytes 95 5c 5c: the first 5c
  // belongs to the character, the second is the separator. Dropping both would leave half a
  // character and a name that does not exist.
  for (const auto& c : cases) EXPECT_EQ(fileSystem_->HasAttributes(c.path), c.exists) << c.path;
}

// Includes 00, 0a, 0d and 1a, the bytes that a text-mode or zero-terminated read would change or
// stop at.
std::string EveryByteValue() {
  std::string bytes;
  for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
  return bytes;
}

// Whole lines are added until the size reaches 300000 bytes, so the result is a few bytes longer
// at most. Read 65536 bytes at a time it needs at least five reads, and the numbered lines make a
// lost or repeated piece show.
std::string LargeContent() {
  std::string bytes;
  for (int line = 0; bytes.size() < 300000; ++line) {
    bytes += "line " + std::to_string(line) + " \x95\x5c\x83\x5c\r\n";
  }
  return bytes;
}

TEST_F(Win32PlatformTest, ReadsExactBytes) {
  const struct {
    std::string name;
    std::string bytes;
    size_t chunk;
  } cases[] = {
      {"empty.txt", "", 4096},
      {"all bytes.bin", EveryByteValue(), 4096},
      {"all bytes small reads.bin", EveryByteValue(), 7},
      {"ctrl-z.txt", "before\x1a after\r\nno newline at end", 4096},
      {std::string(kHyou) + "/" + kSo + kHyou + ".txt", "\x83\x5c\x95\x5c\r\n", 4096},
      {"large.txt", LargeContent(), 65536},
  };
  // With chunks of 7 bytes, the 256 byte values take 36 full reads and a last one of 4, so a short
  // read must not lose its bytes. The file with 1a in the middle must be read past it, although C
  // text mode on Windows takes that byte for the end.
  for (const auto& c : cases) {
    const std::string path = folder_.WriteFile(c.name, c.bytes);
    EXPECT_EQ(ReadAll(path, c.chunk), c.bytes) << c.name;
  }
}

TEST_F(Win32PlatformTest, WhatCannotBeReadIsNullOrFailsToRead) {
  folder_.MakeFolder("sub");
  for (const std::string& path :
       {folder_.PathOf("missing.txt"), folder_.PathOf("missing/file.txt")}) {
    EXPECT_EQ(fileSystem_->OpenForReading(path), nullptr) << path;
  }
  // A folder must never be read as a file nor hang; either way is fine.
  for (const std::string& path : {folder_.PathOf("sub"), folder_.PathOf("sub\\")}) {
    // Opening a folder may give null or an object. If there is an object, its first read must
    // report failure with -1, not 0, which would pass the folder off as an empty file.
    std::unique_ptr<InputFile> file = fileSystem_->OpenForReading(path);
    if (file) {
      char buffer[64];
      EXPECT_EQ(file->Read(buffer, sizeof buffer), -1) << path;
    }
  }
}

TEST_F(Win32PlatformTest, FileOpenedWithoutSharingCannotBeOpened) {
  const std::string path = folder_.WriteFile("locked.txt", "secret");
  {
    // The share mode 0 refuses every other open of the file while this handle lives. The inner
    // block closes it, so the read after the block can succeed.
    Handle exclusive(CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(exclusive.IsValid());
    EXPECT_EQ(fileSystem_->OpenForReading(path), nullptr);
  }
  EXPECT_EQ(ReadAll(path), "secret") << "readable once the other handle is closed";
}

TEST_F(Win32PlatformTest, FileBeingWrittenIsReadable) {
  const std::string path = folder_.WriteFile("log.txt", "first\r\n");
  // The writer allows others to read, but Windows also checks the reverse: the reader must itself
  // allow sharing for writing, or its open fails while this handle is there. The writer stays open
  // until after ReadAll for that reason.
  Handle writer(CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(writer.IsValid());
  // A newly opened handle starts at position 0. Without the move to the end, the 8 bytes of the
  // second line would overwrite the 7 of the first.
  ASSERT_NE(SetFilePointer(writer.Get(), 0, nullptr, FILE_END), INVALID_SET_FILE_POINTER);
  const char more[] = "second\r\n";
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(writer.Get(), more, sizeof more - 1, &written, nullptr));
  ASSERT_EQ(written, sizeof more - 1);
  EXPECT_EQ(ReadAll(path), "first\r\nsecond\r\n");
}

TEST(Win32CodePageTest, AnsiCodePageIsTheSystemsShiftJis) {
  ASSERT_EQ(GetACP(), 932u) << "the tests expect a Japanese system";
  const CodePage& codePage = AnsiCodePage();
  EXPECT_TRUE(codePage.HasDoubleByteCharacters());
  // Lead bytes of code page 932 run from 81 to 9F and from E0 to FC. The values here and in the
  // next loop sit at or beside those limits; A1 to DF between them are halfwidth katakana, one
  // byte each.
  for (int b : {0x81, 0x95, 0x9F, 0xE0, 0xFC}) EXPECT_TRUE(codePage.IsLeadByte(b)) << b;
  for (int b : {0x00, 0x41, 0x5C, 0x7F, 0x80, 0xA0, 0xA1, 0xDF, 0xFD, 0xFF}) {
    EXPECT_FALSE(codePage.IsLeadByte(b)) << b;
  }
  const CodePage shiftJis = CodePage::ShiftJis();
  // Three sources must agree on all 256 values: the code page object for the system, the system
  // function itself, and the built-in Shift-JIS table.
  for (int b = 0; b < 256; ++b) {
    EXPECT_EQ(codePage.IsLeadByte(b), IsDBCSLeadByteEx(GetACP(), static_cast<BYTE>(b)) != FALSE)
        << b;
    EXPECT_EQ(codePage.IsLeadByte(b), shiftJis.IsLeadByte(b)) << b;
  }
}

TEST(Win32CaseFoldingTest, FoldsAsTheSystemLowerCasesCharacters) {
  ASSERT_EQ(GetACP(), 932u);
  const CaseFolding& folding = AnsiCaseFolding();
  const struct {
    const char* text;
    const char* folded;
  } cases[] = {
      {"ABC", "abc"},
      {"Mixed Case 123", "mixed case 123"},
      {"\x82\x60", "\x82\x81"},  // fullwidth Ａ -> ａ
      {"\x82\x79", "\x82\x9a"},  // fullwidth Ｚ -> ｚ
      {"\x83\x41", "\x83\x41"},  // ア: its second byte is 'A' but stays
      {"\x95\x5c", "\x95\x5c"},  // 表
      {"\x83\x9f", "\x83\xbf"},  // Greek Α -> α
      {"\x84\x40", "\x84\x70"},  // Cyrillic А -> а
      {"\xb1\xb2", "\xb1\xb2"},  // halfwidth ｱｲ
      {"X\x83\x41Y\x82\x60\x95\x5cZ", "x\x83\x41y\x82\x81\x95\x5cz"},
  };
  // Folding has to step by character, not by byte. In the last case 83 41 stays whole, since 41 is
  // its second byte, while X, Y and Z become small and 82 60 becomes 82 81; folding byte by byte
  // would turn 83 41 into 83 61, another character.
  for (const auto& c : cases) {
    EXPECT_EQ(folding.Fold(c.text), c.folded) << c.text;
    // As the system lower-cases the same bytes itself.
    std::string lower = c.text;
    // Lower-cases the bytes in place by the system's own rules, so the table above is checked
    // against Windows and not only against the expected strings.
    CharLowerBuffA(lower.data(), static_cast<DWORD>(lower.size()));
    EXPECT_EQ(folding.Fold(c.text), lower) << c.text;
  }
}

TEST(Win32CaseFoldingTest, BuildingTheFoldingAgainGivesTheSameTables) {
  const CaseFolding again = BuildAnsiCaseFolding();
  EXPECT_TRUE(again == AnsiCaseFolding());
  EXPECT_EQ(again.ChangedCharacters(), AnsiCaseFolding().ChangedCharacters());
  EXPECT_GT(again.ChangedCharacters().size(), 100u);  // fullwidth, Greek, Cyrillic, ...
}

// The native build folds with the checked-in table of code page 932
// (scripts/make-cp932-table writes it); it must be what this system builds.
TEST(Win32CaseFoldingTest, CheckedInCodePage932TableIsWhatTheSystemBuilds) {
  ASSERT_EQ(GetACP(), 932u);
  const CaseFolding& system = AnsiCaseFolding();
  const CaseFolding& checkedIn = CodePage932Folding();
  // The lists of changes come first, as they narrow a mismatch down to bytes or characters; the
  // last check only says that the tables differ somewhere.
  EXPECT_EQ(checkedIn.ChangedBytes(), system.ChangedBytes());
  EXPECT_EQ(checkedIn.ChangedCharacters(), system.ChangedCharacters());
  EXPECT_TRUE(checkedIn == system);
}

TEST(Win32CaseFoldingTest, OnlyAsciiLettersChangeAmongSingleBytes) {
  const CaseFolding& folding = AnsiCaseFolding();
  for (int b = 1; b < 256; ++b) {
    // A lead byte alone is half a character and has no case of its own, so it is left out. Of the
    // rest only A to Z move, by 32: 65 becomes 97.
    if (AnsiCodePage().IsLeadByte(b)) continue;
    const char expected = static_cast<char>((b >= 'A' && b <= 'Z') ? b + 32 : b);
    EXPECT_EQ(folding.Fold(std::string(1, static_cast<char>(b))), std::string(1, expected)) << b;
  }
}

// The processors counted are those of the process's affinity mask, which a
// user may narrow (start /affinity, the task manager) after the start.
TEST(Win32Processors, UsableProcessorsFollowTheProcessAffinity) {
  DWORD_PTR process = 0, system = 0;
  ASSERT_TRUE(GetProcessAffinityMask(GetCurrentProcess(), &process, &system));
  std::vector<DWORD_PTR> bits;
  // Splits the mask into single bits: rest & (~rest + 1) is the lowest bit set, and rest &= rest -
  // 1 clears it. A mask of binary 1101 gives 1, 4 and 8.
  for (DWORD_PTR rest = process; rest != 0; rest &= rest - 1) bits.push_back(rest & (~rest + 1));
  EXPECT_EQ(UsableProcessors(), bits.size());
  DWORD_PTR narrowed = 0;
  // Each round adds one allowed processor, so bits 1, 4 and 8 give the masks 1, 5 and 13.
  // Expecting 1, 2 and 3 in turn requires UsableProcessors to ask the system at each call; a count
  // remembered from the first call would fail.
  for (size_t count = 1; count <= std::min<size_t>(bits.size(), 3); ++count) {
    narrowed |= bits[count - 1];
    ASSERT_TRUE(SetProcessAffinityMask(GetCurrentProcess(), narrowed));
    EXPECT_EQ(UsableProcessors(), count);
  }
  // The mask holds for the whole process, so it is put back for the tests that run after this one.
  ASSERT_TRUE(SetProcessAffinityMask(GetCurrentProcess(), process));
  EXPECT_EQ(UsableProcessors(), bits.size());
}

}  // namespace
}  // namespace korvane
