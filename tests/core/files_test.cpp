// Field reading, end-of-file rules, handles and record files, on real files in the game folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/files.hpp"
#include "core/state.hpp"
#include "support/game_fixture.hpp"

namespace {

// Runs the file layer against real files in the game folder: text and integer fields, the
// end-of-file report, handle numbers and binary records. The field helpers write a file, open it,
// read until the end is reported and close it, so a table row pins the number of fields as well as
// their values. Other tests keep one handle open over several calls, because the read position and
// the end measured at open go with the handle. Handles index the shared table openFiles, so tests
// that check for leaked entries count the ones still in use.
class FilesTest : public GameTest {
  protected:
    // Every text field of the file, read while the end is not reported (at most 50).
    std::vector<std::string> allTextFields(const std::string& contents)
    {
        writeFile("fields.txt", contents);
        FileHandle h = openTextFile("fields.txt");
        std::vector<std::string> fields;
        while (!atEndOfFile(h) && fields.size() < 50) fields.push_back(readTextField(h));
        closeFile(h);
        return fields;
    }

    // Same loop as allTextFields, with readIntField. The cap of 50 turns a reader that never
    // reaches the end into a failed comparison instead of a hang, so a row must expect fewer than
    // 50 values.
    std::vector<int32_t> allIntFields(const std::string& contents)
    {
        writeFile("ints.txt", contents);
        FileHandle h = openTextFile("ints.txt");
        std::vector<int32_t> values;
        while (!atEndOfFile(h) && values.size() < 50) values.push_back(readIntField(h));
        closeFile(h);
        return values;
    }

    // Scans the table itself, so a leaked entry is found whatever its number. Each comparison adds
    // 0 or 1 to the sum.
    int openCount()
    {
        int n = 0;
        for (const OpenFile& f : openFiles) n += f.kind != FILE_CLOSED;
        return n;
    }
};

using Fields = std::vector<std::string>;

// Blanks and line breaks before a field are skipped, and one comma or line break after it is
// consumed. So "a\n" would give one field, but "a\n\n" gives two: the second break is still
// unread, the end is not reported, and the next read finds only that break. A closing quote ends
// the field and the rest up to the comma or line end is dropped: x"y"z,w gives xy, then w.
TEST_F(FilesTest, TextFieldsFollowTheFieldRules)
{
    const struct {
        std::string input;
        Fields fields;
    } cases[] = {
        {"abc,def", {"abc", "def"}},
        {"  abc  ,x", {"abc  ", "x"}},
        {"a b c\n", {"a b c"}},
        {"a b c", {"a b c"}},
        {",x", {"", "x"}},
        {"a,,b\n", {"a", "", "b"}},
        {"a,b,\n", {"a", "b", ""}},
        {"say \"hi\" now\nnext\n", {"say hi", "next"}},
        {"   \"  x, y  \"  ,z", {"x, y  ", "z"}},
        {"\"Hello, world\" junk,next", {"Hello, world", "next"}},
        {"\"a,b\"", {"a,b"}},
        {"\"\",x", {"", "x"}},
        {"x\"y\"z,w", {"xy", "w"}},
        {"\"open, to the line end\nmore", {"open, to the line end", "more"}},
        {"\"closed\" rest\r\nnext\r\n", {"closed", "next"}},
        {"\"closed\"", {"closed"}},
        {"a\tb\t,\t\tc", {"a\tb\t", "c"}},
        {"\n\n  first\n\n\nsecond\n", {"first", "second"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\r\r\nb", {"a", "b"}},
        {"a\n\n", {"a", ""}},
        {"a\n  ", {"a", ""}},
        {"a  \n", {"a  "}},
        {"\n\n \t\n", {""}},
        {"", {}},
        {std::string("n\0l\xFF,x", 6), {std::string("n\0l\xFF", 4), "x"}},
        // Fields longer than the sixteen bytes the reader scans at a time, with their marks on
        // either side of that boundary.
        {"0123456789abcdef0,x", {"0123456789abcdef0", "x"}},
        {"0123456789abcdefghijklmnopqrstuv\"w,x\" tail\nnext", {"0123456789abcdefghijklmnopqrstuvw,x", "next"}},
        {"  a field longer than sixteen bytes\twith blanks  ,and a second one that is long too\r\nlast",
         {"a field longer than sixteen bytes\twith blanks  ", "and a second one that is long too", "last"}},
        {"\"   blanks after the opening quote are dropped, the rest kept  \" after,x",
         {"blanks after the opening quote are dropped, the rest kept  ", "x"}},
    };
    // Whole lists are compared, so an additional empty field at the end fails too. The brackets in
    // the message make leading and trailing blanks visible.
    for (const auto& c : cases) EXPECT_EQ(allTextFields(c.input), c.fields) << "input: [" << c.input << "]";
}

// The end is judged by bytes left, not by whether another field exists. A file of nothing but
// blanks is therefore not at its end until one read has passed over them, and a loop over it sees
// a single empty field.
TEST_F(FilesTest, EndOfFileRulesForBlankAndEmptyFiles)
{
    writeFile("blank.txt", "\n  \n\t\n");
    FileHandle h = openTextFile("blank.txt");
    ASSERT_NE(h, 0);
    EXPECT_FALSE(atEndOfFile(h));
    EXPECT_EQ(readTextField(h), "");
    EXPECT_TRUE(atEndOfFile(h));
    // Reading on past the end is allowed: text comes back empty and integers come back as 0.
    EXPECT_EQ(readTextField(h), "");
    EXPECT_EQ(readIntField(h), 0);
    closeFile(h);

    writeFile("empty.txt", "");
    h = openTextFile("empty.txt");
    ASSERT_NE(h, 0);
    EXPECT_TRUE(atEndOfFile(h));
    EXPECT_EQ(readTextField(h), "");
    closeFile(h);

    writeFile("one.txt", "last\n");
    h = openTextFile("one.txt");
    EXPECT_EQ(readTextField(h), "last");
    EXPECT_TRUE(atEndOfFile(h));  // the one line break after the last field was consumed
    closeFile(h);
}

// The file is 2 bytes long when opened. Reading "a" and its line break uses up both, so the end is
// reported although the file has meanwhile grown to 4 bytes.
TEST_F(FilesTest, EndIsTheSizeMeasuredAtOpen)
{
    writeFile("grow.txt", "a\n");
    FileHandle h = openTextFile("grow.txt");
    {
        // The stream lives in its own block so that its destructor flushes and closes it before
        // the next read.
        std::ofstream more(gameDir + "/grow.txt", std::ios::app | std::ios::binary);
        more << "b\n";
    }
    EXPECT_EQ(readTextField(h), "a");
    EXPECT_TRUE(atEndOfFile(h));
    closeFile(h);
}

// The size measured at open is no longer true here, so it cannot be the only test for the end. A
// read that finds no bytes has to end the file as well, or the loop would go on collecting empty
// fields.
TEST_F(FilesTest, AFileCutShortWhileItIsReadEndsWhereTheReadsFindNothing)
{
    std::string fields;
    // The lines add up to 208890 bytes, so nearly all of the file is still to be read when it
    // shrinks to 10.
    for (int i = 0; i < 20000; ++i) fields += "field" + std::to_string(i) + "\n";
    writeFile("script1", fields);
    FileHandle h = openTextFile("script1");
    EXPECT_EQ(readTextField(h), "field0");
    std::filesystem::resize_file(gameDir + "/script1", 10);  // an editor saving a shorter file
    // The cap keeps a reader that never reports the end from looping forever. After "field0" 19999
    // fields were left, so a count below 20000 means no long run of made-up empty fields.
    long long reads = 0;
    while (!atEndOfFile(h) && reads < 1000000) {
        readTextField(h);
        ++reads;
    }
    EXPECT_TRUE(atEndOfFile(h));
    EXPECT_LT(reads, 20000);
    closeFile(h);
}

// Opening a pipe for reading normally waits until some process opens it for writing, which would
// hang the game, so both open functions have to turn it down.
TEST_F(FilesTest, ANamedPipeInPlaceOfAFileReadsAsMissingWithoutBlocking)
{
    // Asserted because a failed mkfifo would leave script1 simply missing, and the text checks
    // would then pass without testing a pipe.
    ASSERT_EQ(mkfifo((gameDir + "/script1").c_str(), 0644), 0);
    ASSERT_EQ(mkfifo((gameDir + "/save/save1.sav").c_str(), 0644), 0);
    FileHandle text = openTextFile("script1");
    EXPECT_EQ(text, 0);
    EXPECT_TRUE(atEndOfFile(text));
    EXPECT_EQ(readTextField(text), "");
    // A missing record file would be created and get a real handle, so 0 here can only mean that
    // the pipe was refused.
    EXPECT_EQ(openRecordFile(".\\save\\save1.sav"), 0);
}

// A text field holds at most 1024 bytes. Longer text is not lost: the next read goes on where the
// last one stopped, so 1030 letters come back as 1024 and 6.
TEST_F(FilesTest, FieldsStopAtTheirLimits)
{
    std::string line(1030, 'q');
    // Cycling through the alphabet makes a dropped or repeated byte at the split visible. Index
    // 1024 is 'a' + 10, so the second field must be "klmnop".
    for (int i = 0; i < 1030; ++i) line[i] = static_cast<char>('a' + i % 26);
    EXPECT_EQ(allTextFields(line + "\n"), (Fields{line.substr(0, 1024), line.substr(1024)}));

    // A field of exactly the limit leaves its line break unread: one empty field follows.
    std::string full(1024, 'z');
    EXPECT_EQ(allTextFields(full + "\n"), (Fields{full, ""}));

    // Inside quotes the limit still applies and the rest of the quoted text starts the next field.
    std::string quoted = "\"" + std::string(1026, 'k') + "\"";
    // The first read stops after 1024 of the 1026 letters. The next one starts outside quotes,
    // takes "kk" and drops the closing quote it meets there.
    EXPECT_EQ(allTextFields(quoted), (Fields{std::string(1024, 'k'), "kk"}));
}

// An integer field takes at most 11 characters, sign included, and leaves the rest for the next
// read: -1234567890123 splits into -1234567890 and 123. Values beyond 32 bits are held at the
// nearest limit, and fractions are cut off, not rounded, so -2.9 gives -2. Quote marks are
// dropped, but a blank between them does not end the field: "1 2" is one field, and its number
// stops at the blank.
TEST_F(FilesTest, IntegerFieldsFollowTheFieldRules)
{
    const struct {
        std::string input;
        std::vector<int32_t> values;
    } cases[] = {
        {"12 34", {12, 34}},
        {"7,8", {7, 8}},
        {"-12x", {-12}},
        {"x", {0}},
        {"2.9", {2}},
        {"-2.9", {-2}},
        {"12abc", {12}},
        {"+5,-0", {5, 0}},
        {"+-5", {0}},
        {"-1234567890123", {-1234567890, 123}},
        {"12345678901", {2147483647}},
        {"-99999999999", {-2147483647 - 1, 9}},
        {"\"1 2\" 3", {1, 3}},
        {"\"12\"34,5", {1234, 5}},
        {"1\r\n2\r\n", {1, 2}},
        {"\t 3 \t\n", {3, 0}},
        {"1\t2", {1, 2}},
        {"1\n\n\n2\n", {1, 2}},
        {"", {}},
        {",,4", {0, 0, 4}},
    };
    for (const auto& c : cases) EXPECT_EQ(allIntFields(c.input), c.values) << "input: [" << c.input << "]";
}

// A failed open gives handle 0, which behaves like a file already at its end, so a read loop over
// a missing file simply does not run.
TEST_F(FilesTest, MissingTextFileReadsAsEmpty)
{
    FileHandle h = openTextFile("nowhere.txt");
    EXPECT_EQ(h, 0);
    EXPECT_TRUE(atEndOfFile(h));
    EXPECT_EQ(readTextField(h), "");
    EXPECT_EQ(readIntField(h), 0);
    closeFile(h);
    EXPECT_EQ(openCount(), 0);
    EXPECT_FALSE(fileExists("nowhere.txt"));

    // A folder is not a readable file.
    EXPECT_EQ(openTextFile("data"), 0);
    EXPECT_EQ(openRecordFile("data"), 0);
    // The failed opens must not hold on to a table entry, or repeated attempts would use the table
    // up.
    EXPECT_EQ(openCount(), 0);

    // These values lie just outside the valid range of 1 to 255, or far from it. They must be
    // checked before they are used as an index into the table.
    for (FileHandle bad : {-1, 0, 256, 100000}) {
        EXPECT_TRUE(atEndOfFile(bad));
        EXPECT_EQ(readTextField(bad), "");
        closeFile(bad);
    }
}

TEST_F(FilesTest, BackslashPathsOpenTheSameFiles)
{
    writeFile("data\\inner.txt", "deep,1\n");
    FileHandle h = openTextFile("data\\inner.txt");
    ASSERT_NE(h, 0);
    EXPECT_EQ(readTextField(h), "deep");
    EXPECT_EQ(readIntField(h), 1);
    closeFile(h);

    FileHandle r = openRecordFile("save\\slot.sav");
    ASSERT_NE(r, 0);
    closeFile(r);
    // The check uses a forward slash on purpose. On systems where a backslash is an ordinary
    // character in a name, an untranslated path would create one oddly named file in the game
    // folder instead of a file inside save.
    EXPECT_TRUE(std::filesystem::exists(gameDir + "/save/slot.sav"));
}

// An open takes the lowest free number. Handle 0 is never given out, since it stands for a failed
// open.
TEST_F(FilesTest, HandlesAreNumberedOneTo255AndReused)
{
    writeFile("h.txt", "x\n");
    std::vector<FileHandle> handles;
    for (int i = 0; i < MAX_OPEN_FILES; ++i) handles.push_back(openTextFile("h.txt"));
    EXPECT_EQ(handles.front(), 1);
    EXPECT_EQ(handles.back(), 255);
    EXPECT_EQ(openCount(), 255);

    // A full table gives a handle that is not open, and a record file is not even created.
    EXPECT_EQ(openTextFile("h.txt"), 0);
    EXPECT_EQ(openRecordFile("new.sav"), 0);
    EXPECT_FALSE(fileExists("new.sav"));

    // With the table full, 17 is the only free entry, so the next open has to return it, reading
    // from the start of the file.
    closeFile(17);
    EXPECT_EQ(openTextFile("h.txt"), 17);
    EXPECT_EQ(readTextField(17), "x");

    closeAllFiles();
    EXPECT_EQ(openCount(), 0);
    EXPECT_EQ(openTextFile("h.txt"), 1);
    closeFile(1);
    // Closing a handle a second time must change nothing.
    closeFile(1);
    EXPECT_EQ(openCount(), 0);
}

TEST_F(FilesTest, MissingRecordFileIsCreatedEmptyAndReadsZeros)
{
    FileHandle h = openRecordFile("save\\game3.sav");
    ASSERT_NE(h, 0);
    EXPECT_TRUE(fileExists("save/game3.sav"));
    unsigned char block[80];
    // Filled with a non-zero pattern, so the zeros checked below must have been written by
    // readBytes.
    std::memset(block, 0xAA, sizeof block);
    readBytes(h, block, 80);
    for (unsigned char b : block) EXPECT_EQ(b, 0);
    closeFile(h);
    // Reading zeros past the end must not add those bytes to the file.
    EXPECT_EQ(readFile("save/game3.sav"), "");
}

TEST_F(FilesTest, RecordsRoundTripAndReadZerosPastTheEnd)
{
    FileHandle h = openRecordFile("rec.bin");
    int32_t a = -5, b = 70000;
    double d = 12.5;
    writeBytes(h, &a, 4);
    writeBytes(h, &b, 4);
    writeBytes(h, &d, 8);
    writeBytes(h, "xy", 2);
    closeFile(h);
    // Records are the raw bytes of the values, low byte first, with no header or padding: -5 is FB
    // FF FF FF, and 70000 is hex 11170, stored as 70 11 01 00. The total is 4 + 4 + 8 + 2 = 18
    // bytes.
    EXPECT_EQ(readFile("rec.bin"), std::string("\xFB\xFF\xFF\xFF\x70\x11\x01\x00", 8) + std::string(reinterpret_cast<char*>(&d), 8) + "xy");

    h = openRecordFile("rec.bin");
    // partial and past start with all bits set, so any byte that readBytes leaves untouched shows
    // up in the result.
    int32_t ra = 0, rb = 0, partial = -1, past = -1;
    double rd = 0;
    readBytes(h, &ra, 4);
    readBytes(h, &rb, 4);
    readBytes(h, &rd, 8);
    readBytes(h, &partial, 4);  // "xy" then two missing bytes
    readBytes(h, &past, 4);
    closeFile(h);
    EXPECT_EQ(ra, -5);
    EXPECT_EQ(rb, 70000);
    EXPECT_EQ(rd, 12.5);
    // The two bytes found stay in the low half and the two missing ones become zero, giving hex
    // 7978.
    EXPECT_EQ(partial, 'x' | ('y' << 8));
    EXPECT_EQ(past, 0);
    EXPECT_EQ(readFile("rec.bin").size(), 18u);  // reading never truncates or grows the file
}

TEST_F(FilesTest, OpeningARecordFileKeepsItsContents)
{
    writeFile("keep.bin", "12345678");
    FileHandle h = openRecordFile("keep.bin");
    closeFile(h);
    EXPECT_EQ(readFile("keep.bin"), "12345678");

    // A write after a read lands where the read stopped, and a read after a write likewise.
    h = openRecordFile("keep.bin");
    char got[2] = {};
    // Reads and writes share one position: "12" is read, "AB" replaces "34", "56" is read and "CD"
    // replaces "78". Bytes fetched ahead of a read must not shift the place where the next write
    // lands.
    readBytes(h, got, 2);
    writeBytes(h, "AB", 2);
    readBytes(h, got, 2);
    writeBytes(h, "CD", 2);
    closeFile(h);
    EXPECT_EQ(std::string(got, 2), "56");
    EXPECT_EQ(readFile("keep.bin"), "12AB56CD");
}

// 160000 bytes fill 19 blocks of 8192 and leave 4352 over, so this covers both the crossings
// between blocks and the partly filled last block, which closing must write out.
TEST_F(FilesTest, LongRecordFilesSurviveTheBuffer)
{
    FileHandle h = openRecordFile("long.bin");
    for (int32_t i = 0; i < 40000; ++i) writeBytes(h, &i, 4);
    closeFile(h);
    EXPECT_EQ(readFile("long.bin").size(), 160000u);

    h = openRecordFile("long.bin");
    int mismatches = 0;
    for (int32_t i = 0; i < 40000; ++i) {
        // -1 matches no expected value, so a read that stores nothing counts as a mismatch.
        int32_t v = -1;
        readBytes(h, &v, 4);
        // Counting gives one failure message instead of up to 40000.
        mismatches += v != i;
    }
    closeFile(h);
    EXPECT_EQ(mismatches, 0);
}

TEST_F(FilesTest, RecordWritesReachTheDiskIn8192ByteBlocks)
{
    FileHandle h = openRecordFile("blocks.bin");
    // Asks the file system for the size, so bytes still held in the buffer are not counted.
    auto onDisk = [&] { return std::filesystem::file_size(gameDir + "/blocks.bin"); };
    int32_t value = 3;
    for (int i = 0; i < 1100; ++i) writeBytes(h, &value, 4);  // 4400 bytes: more than 4096
    EXPECT_EQ(onDisk(), 0u);
    // 2049 writes make 8196 bytes: one full block is on disk, and the last 4 bytes wait for
    // closeFile.
    for (int i = 1100; i < 2049; ++i) writeBytes(h, &value, 4);
    EXPECT_EQ(onDisk(), 8192u);
    closeFile(h);
    EXPECT_EQ(onDisk(), 8196u);
}

// A handle that is not open differs from an open one at its end: it leaves the destination as it
// was, where the open one fills it with zeros. Handle 44 is within the table but unused, while 0
// and -3 are not valid numbers at all.
TEST_F(FilesTest, ClosedHandleLeavesDestinationAndFileAlone)
{
    int32_t value = 1234;
    readBytes(0, &value, 4);
    readBytes(44, &value, 4);
    EXPECT_EQ(value, 1234);
    writeBytes(0, &value, 4);
    writeBytes(-3, &value, 4);
    EXPECT_EQ(openCount(), 0);

    FileHandle h = openRecordFile("z.bin");
    // The file is empty, so a read of any real length would zero value. Counts of zero or less
    // must do nothing; a negative one turned into an unsigned size would become enormous.
    readBytes(h, &value, 0);
    readBytes(h, &value, -4);
    writeBytes(h, &value, -4);
    EXPECT_EQ(value, 1234);
    closeFile(h);
    EXPECT_EQ(readFile("z.bin"), "");
}

TEST_F(FilesTest, ReadOnlyRecordFileStillReads)
{
    if (geteuid() == 0) GTEST_SKIP() << "file permissions do not bind the superuser";
    writeFile("locked.bin", std::string("\x07\x00\x00\x00", 4));
    // This replaces all permissions with read for the owner, so opening for both reading and
    // writing is refused and the file has to be opened for reading alone.
    std::filesystem::permissions(gameDir + "/locked.bin", std::filesystem::perms::owner_read);
    FileHandle h = openRecordFile("locked.bin");
    ASSERT_NE(h, 0);
    int32_t v = 0;
    readBytes(h, &v, 4);
    writeBytes(h, &v, 4);  // ignored
    closeFile(h);
    EXPECT_EQ(v, 7);
    EXPECT_EQ(readFile("locked.bin").size(), 4u);
}

TEST_F(FilesTest, FixedTextTakesExactlyNBytes)
{
    FixedText<20> item;
    setFixedText(item, "Potion");
    FixedText<7> member;
    setFixedText(member, "Aldrich");  // exactly 7: no NUL is written
    FixedText<7> shortName;
    setFixedText(shortName, "Ivo");
    shortName.bytes[5] = 'q';  // a byte after the first NUL is written as it stands, never read

    FileHandle h = openRecordFile("names.bin");
    writeFixedText(h, item);
    writeFixedText(h, member);
    writeFixedText(h, shortName);
    closeFile(h);
    // Each text takes its declared size and nothing more: 20 + 7 + 7 = 34 bytes. "Potion" is
    // followed by 14 NULs, while "Aldrich" fills its field and has no terminator in the file.
    EXPECT_EQ(readFile("names.bin"), std::string("Potion") + std::string(14, '\0') + "Aldrich" +
                                         std::string("Ivo\0\0q\0", 7));

    FixedText<20> itemBack;
    FixedText<7> memberBack, shortBack, pastEnd;
    // The old 'z' bytes would show through wherever readFixedText failed to store a byte.
    std::memset(memberBack.bytes, 'z', sizeof memberBack.bytes);
    std::memset(pastEnd.bytes, 'z', sizeof pastEnd.bytes);
    h = openRecordFile("names.bin");
    readFixedText(h, itemBack);
    readFixedText(h, memberBack);
    readFixedText(h, shortBack);
    readFixedText(h, pastEnd);
    closeFile(h);
    EXPECT_EQ(fixedTextValue(itemBack), "Potion");
    EXPECT_EQ(fixedTextValue(memberBack), "Aldrich");
    // The file holds no NUL for a name of full length, so the byte after the seven must be zero in
    // memory for the text to end there.
    EXPECT_EQ(memberBack.bytes[7], 0);
    EXPECT_EQ(fixedTextValue(shortBack), "Ivo");
    EXPECT_EQ(fixedTextValue(pastEnd), "");
    for (char c : pastEnd.bytes) EXPECT_EQ(c, 0);
}

}  // namespace

TEST_F(FilesTest, TheEndCountsEveryByteReadOrWrittenThroughTheHandle)
{
    const std::string contents = "ab,cd\r\n\"e, f\" gone,g\rh";
    writeFile("mixed.dat", contents);
    FileHandle h = openRecordFile("mixed.dat");
    ASSERT_NE(h, 0);

    // Each field ends after its comma, its line break (CR LF taken whole) or its skipped rest.
    struct Step {
        std::string field;
        size_t endsAt;
    };
    // The expected positions are 3, 7, 19 and 21. The search for the last CR starts at ",g"
    // because the CR LF after "cd" would be found first.
    const std::vector<Step> steps = {{"ab", contents.find(',') + 1},
                                     {"cd", contents.find('\n') + 1},
                                     {"e, f", contents.find(",g") + 1},
                                     {"g", contents.find('\r', contents.find(",g")) + 1}};
    for (const Step& s : steps) {
        EXPECT_EQ(readTextField(h), s.field);
        EXPECT_EQ(filePosition(h), static_cast<long long>(s.endsAt)) << s.field;
        EXPECT_FALSE(atEndOfFile(h)) << s.field;
    }

    // Back to the start: record writes and reads move the same count.
    ASSERT_TRUE(seekFile(h, 0));
    EXPECT_FALSE(atEndOfFile(h));
    writeBytes(h, "AB", 2);
    EXPECT_EQ(filePosition(h), 2);
    char rest[64] = {};
    // 2 bytes written plus 19 read make 21 of 22, leaving only "h" for the text read that follows
    // on the same handle.
    readBytes(h, rest, static_cast<int>(contents.size()) - 3);
    EXPECT_FALSE(atEndOfFile(h));  // one byte is left
    EXPECT_EQ(readTextField(h), "h");
    EXPECT_TRUE(atEndOfFile(h));
    EXPECT_EQ(filePosition(h), static_cast<long long>(contents.size()));
    closeFile(h);

    EXPECT_FALSE(seekFile(h, 0));  // closed
    EXPECT_EQ(filePosition(h), 0);
}
