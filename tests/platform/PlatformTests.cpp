/*
 * Tests the platform helpers one area per test. TextualForm renders cases, labels, quoted texts
 * and numbers. Other tests cover ISO 8601 dates; strict URL parsing, resolution, path appending
 * and host comparison; Regex whole matches and searches; Unicode text helpers; base64 and Ed25519
 * keys; and reading, creating and replacing files. The file tests make real files, symbolic links,
 * FIFOs and directories under a TemporaryDirectory. They change the process umask and put it back
 * before checking modes.
 */
#include <gtest/gtest.h>

#include <tuple>

#include <cmath>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Crypto.h"
#include "platform/Date.h"
#include "platform/Files.h"
#include "platform/Regex.h"
#include "platform/Text.h"
#include "platform/TextualForm.h"
#include "platform/URL.h"
#include "support/TestSupport.h"

using namespace karvel;

TEST(TextualForm, RendersCasesValuesAndTexts) {
    EXPECT_EQ(TextualForm("invalidBaseURL").str(), "invalidBaseURL");
    EXPECT_EQ(TextualForm("tooManyTokens").labelled("maximum", TextualForm::integer(250000)).str(),
              "tooManyTokens(maximum: 250000)");
    EXPECT_EQ(TextualForm::quoted("a\"b\n\t\x1b"), "\"a\\\"b\\n\\t\\u{1b}\"");
    EXPECT_EQ(TextualForm::quoted(std::string("\0", 1)), "\"\\u{0}\"");
    // DEL and the C1 controls too; other bytes, valid or not, as they are.
    EXPECT_EQ(TextualForm::quoted("\x7f\xC2\x85\xC2\x9b\xC2\xA0\xFF\xC2"),
              "\"\\u{7f}\\u{85}\\u{9b}\xC2\xA0\xFF\xC2\"");
    // Whole numbers get ".0", so 120 prints as "120.0". 1e16 switches to exponent form, and so
    // does 0.00009, while 0.0001 stays decimal.
    EXPECT_EQ(TextualForm::number(120), "120.0");
    EXPECT_EQ(TextualForm::number(2.5), "2.5");
    EXPECT_EQ(TextualForm::number(1e16), "1e+16");
    // Both ends of the decimal range are inside it.
    EXPECT_EQ(TextualForm::number(9007199254740992.0), "9007199254740992.0");
    EXPECT_EQ(TextualForm::number(-9007199254740992.0), "-9007199254740992.0");
    // 2^53 + 2 lies just past the decimal range, so it is printed in exponent form with every
    // digit kept.
    EXPECT_EQ(TextualForm::number(9007199254740994.0), "9.007199254740994e+15");
    EXPECT_EQ(TextualForm::number(0.0001), "0.0001");
    EXPECT_EQ(TextualForm::number(0.00009), "9e-05");
    // A present value is wrapped as Optional(...); an absent one prints as nil.
    EXPECT_EQ(TextualForm::optional(TextualForm::number(120)), "Optional(120.0)");
    EXPECT_EQ(TextualForm::optional(std::nullopt), "nil");
    EXPECT_EQ(TextualForm("policyViolation")
                  .value(TextualForm::qualified("SourceAPI", "PolicyViolation", "tooManyRequests"))
                  .str(),
              "policyViolation(SourceAPI.PolicyViolation.tooManyRequests)");
}

TEST(Date, FormatsAndParsesISO8601) {
    Date date = *parseISO8601("2024-05-06T07:08:09Z");
    // Formatting drops the fraction, so adding 0.7 seconds still prints :09 rather than rounding
    // up.
    EXPECT_EQ(formatISO8601({date.secondsSince1970 + 0.7}), "2024-05-06T07:08:09Z");
    // An offset of +02:00 is converted to UTC, so 09:08 there is the same instant as 07:08Z.
    EXPECT_EQ(parseISO8601("2024-05-06T09:08:09+02:00"), date);
    // Reference dates count seconds from 2001-01-01 UTC.
    EXPECT_EQ(formatISO8601(Date::fromReference(0)), "2001-01-01T00:00:00Z");
    // The parser rejects fractional seconds, a space instead of T, an impossible day, a missing
    // zone and an offset without a colon.
    for (const char* bad : {"2024-05-06T07:08:09.5Z", "2024-05-06 07:08:09Z", "2024-02-30T00:00:00Z",
                            "2024-05-06T07:08:09", "2024-05-06T07:08:09+0200"})
        EXPECT_FALSE(parseISO8601(bad)) << bad;
}

TEST(URL, ParsesStrictlyAndResolves) {
    // parse rejects empty text, a space in the host and a '|' in the path instead of encoding
    // them.
    EXPECT_FALSE(URL::parse(""));
    EXPECT_FALSE(URL::parse("https://a b.example/"));
    EXPECT_FALSE(URL::parse("https://x.example/a|b"));
    // Components keep their spelling: neither the scheme nor the host is lowercased.
    auto url = URL::parse("HTTPS://user@Example.com:8443/p/q?x=1#f");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->scheme(), "HTTPS");
    EXPECT_EQ(url->host(), "Example.com");
    EXPECT_EQ(url->port(), 8443);
    EXPECT_EQ(url->path(), "/p/q");
    EXPECT_EQ(url->query(), "x=1");
    EXPECT_EQ(url->fragment(), "f");
    EXPECT_EQ(url->userInfo(), "user");
    // The brackets of an IPv6 literal are not part of host().
    EXPECT_EQ(URL::parse("http://[::1]:80/")->host(), "::1");
    auto base = *URL::parse("http://a/b/c/d;p?q");
    // "../../g" climbs from the directory /b/c/ of the base to the root; a reference with a query
    // and fragment replaces both.
    EXPECT_EQ(base.resolve("../../g")->text(), "http://a/g");
    EXPECT_EQ(base.resolve("g?y#s")->text(), "http://a/b/c/g?y#s");
    // Unlike parse, parseFetched percent-encodes a space and the UTF-8 bytes of é instead of
    // failing.
    EXPECT_EQ(URL::parseFetched("/a b/é")->text(), "/a%20b/%C3%A9");
    // IP literals keep the text of the URL they came from.
    const std::vector<std::tuple<std::string, std::string, std::string>> literals = {
        {"https://[::1]:8443/a/b", "/c", "https://[::1]:8443/c"},
        {"https://[::1]:8443/a/b", "c?q", "https://[::1]:8443/a/c?q"},
        {"https://[FE80::A]/a", "//[::FFFF:127.0.0.1]/x", "https://[::FFFF:127.0.0.1]/x"},
        {"https://[::1]/a", "https://u@[2001:DB8::1]:1/x", "https://u@[2001:DB8::1]:1/x"},
        {"https://[::1]/a", "https://example.com/x", "https://example.com/x"},
    };
    // Whole texts are compared, so the brackets and the letter case of an IPv6 literal must
    // survive resolution.
    for (const auto& [baseText, reference, expected] : literals)
        EXPECT_EQ(URL::parse(baseText)->resolve(reference)->text(), expected) << baseText << " + " << reference;
    // Hosts compare in one form, whatever the spelling of an IPv6 literal.
    const std::vector<std::pair<std::string, std::string>> hosts = {
        {"::1", "::1"},           {"[::1]", "::1"},
        {"0:0:0:0:0:0:0:1", "::1"}, {"[0000:0000:0000:0000:0000:0000:0000:0001]", "::1"},
        {"FE80::A", "fe80::a"},   {"::FFFF:127.0.0.1", "::ffff:127.0.0.1"},
        {"Example.COM", "example.com"}, {"127.0.0.1", "127.0.0.1"},
        {"v1.FUTURE", "v1.future"},
    };
    // IPv6 literals lose their brackets and leading zeros, runs of zeros become "::", and all
    // hosts are lowercased. An IPv4 address stays as it is.
    for (const auto& [host, comparable] : hosts) EXPECT_EQ(comparableHost(host), comparable) << host;
    // Text without a scheme still parses, as a relative URL with no host.
    auto relative = URL::parse("a/b");
    ASSERT_TRUE(relative);
    EXPECT_FALSE(relative->isAbsolute());
    EXPECT_FALSE(relative->host());
}

TEST(URL, AppendsAPathBehindOneSlash) {
    // However the base path ends, exactly one slash joins it to "a/b", and the query and fragment
    // stay after the new path.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"https://x.test", "https://x.test/a/b"},
        {"https://x.test/", "https://x.test/a/b"},
        {"https://x.test/manga", "https://x.test/manga/a/b"},
        {"https://x.test/manga/", "https://x.test/manga/a/b"},
        {"https://x.test:8443/m?q=1#f", "https://x.test:8443/m/a/b?q=1#f"},
        {"https://x.test#f", "https://x.test/a/b#f"},
    };
    for (const auto& [base, expected] : cases) {
        const auto appended = URL::parse(base)->appendingPath("a/b");
        ASSERT_TRUE(appended) << base;
        EXPECT_EQ(appended->text(), expected);
        // Comparing path() with a fresh parse of the expected text checks the component as well as
        // the printed text.
        EXPECT_EQ(appended->path(), URL::parse(expected)->path());
    }
    // A space in the appended part makes the result empty rather than being encoded.
    EXPECT_FALSE(URL::parse("https://x.test/")->appendingPath("a b"));
}

TEST(Regex, WholeMatchAndSearch) {
    Regex hash("^[a-fA-F0-9]{64}$");
    std::string digits(64, 'a');
    // With search, $ may match before one final newline but not before two; matches() needs the
    // whole text and accepts no newline.
    EXPECT_TRUE(hash.search(digits + "\n"));
    EXPECT_FALSE(hash.search(digits + "\n\n"));
    EXPECT_FALSE(hash.matches(digits + "\n"));
    Regex identifier("[a-z0-9]+(?:[.-][a-z0-9]+)*");
    EXPECT_TRUE(identifier.matches("en.example"));
    EXPECT_FALSE(identifier.matches("en.Example"));
    EXPECT_FALSE(Regex::compile("("));
    // Offsets are in bytes. é takes two bytes, so the match runs from 1 to 4 and group 1 starts at
    // byte 3.
    auto match = Regex("é(x)").find("aéxb");
    ASSERT_TRUE(match);
    EXPECT_EQ(match->begin, 1u);
    EXPECT_EQ(match->end, 4u);
    EXPECT_EQ(match->groups.at(0).first, 3u);
    // Each match is replaced, with $1 standing for its first group.
    EXPECT_EQ(Regex("a(b)").replaceAll("abab", "<$1>"), "<b><b>");
}

TEST(Text, TrimCaseNormalisation) {
    // trim strips Unicode white space, including no-break space, line separator and ideographic
    // space, from both ends.
    EXPECT_EQ(text::trim("\t\u00a0 a b\u2028\u3000\n"), "a b");
    EXPECT_EQ(text::trim("\u200b"), "\u200b");  // zero-width space is no white space
    // Lowercasing is full Unicode: İ becomes i followed by a combining dot, two code points.
    EXPECT_EQ(text::lowercase("ÀB İ"), "àb i̇");
    EXPECT_EQ(text::foldDiacritics("Leitura Mágica"), "Leitura Magica");
    // Canonically equal forms compare equal, decomposed or not, but letter case still counts.
    EXPECT_TRUE(text::canonicallyEqual("e\u0301", "é"));
    EXPECT_FALSE(text::canonicallyEqual("E", "e"));
    EXPECT_EQ(text::compareCanonical("e\u0301", "é"), 0);
    // After normalisation é is U+00E9, which orders after z.
    EXPECT_GT(text::compareCanonical("e\u0301", "z"), 0);
    EXPECT_TRUE(text::isValidUTF8("é"));
    // An overlong encoding and an encoded UTF-16 surrogate are both invalid UTF-8.
    EXPECT_FALSE(text::isValidUTF8("\xc0\x80"));
    EXPECT_FALSE(text::isValidUTF8("\xed\xa0\x80"));
    EXPECT_TRUE(text::containsIgnoringCase("Status: ONGOING", "ongoing"));
}

TEST(Crypto, Base64AndEd25519) {
    EXPECT_EQ(base64Encode("ab"), "YWI=");
    EXPECT_EQ(base64Decode("YWI="), "ab");
    // Decoding is strict. Missing padding, a space, a trailing newline, bits left over past the
    // last byte (YWJ= against YWI=) and characters outside the alphabet all give no value.
    for (const char* bad : {"YWI", "YW I=", "YWI=\n", "YWJ=", "!!!!"}) EXPECT_FALSE(base64Decode(bad)) << bad;
    // The URL alphabet uses - and _ and drops the padding.
    EXPECT_EQ(base64URLEncode("\xfb\xff"), "-_8");
    auto seed = *base64Decode("nWGxne/9WmC6hEr0kuwsxERJxWl7MmkZcDusAxyuf2A=");
    // A fixed seed must always give the same public key and hash, so any change in how keys are
    // derived shows up here.
    auto key = *Ed25519PrivateKey::fromRaw(seed);
    EXPECT_EQ(base64Encode(key.publicKey()), "11qYAYKxCrfVS/7TyWQHOg7hcvPapiMlrwIaaPcHURo=");
    EXPECT_EQ(sha256Hex(key.publicKey()), "21fe31dfa154a261626bf854046fd2271b7bed4b6abe45aa58877ef47f9721b9");
    // Ed25519 signing is deterministic, so the signature of the empty message can be compared with
    // fixed bytes.
    auto signature = key.sign("");
    EXPECT_EQ(hexLower(signature).substr(0, 16), "e5564300c360ac72");  // RFC 8032 test 1
    EXPECT_TRUE(ed25519Verify(key.publicKey(), "", signature));
    EXPECT_FALSE(ed25519Verify(key.publicKey(), "x", signature));
    // A signature one byte short is rejected rather than causing a throw.
    EXPECT_FALSE(ed25519Verify(key.publicKey(), "", signature.substr(1)));
}

TEST(Files, ReadsOnlyRegularFilesWithinTheLimit) {
    karvel::testing::TemporaryDirectory dir;
    auto exact = dir.write("exact", std::string(2097152, 'x'));
    auto over = dir.write("over", std::string(2097153, 'x'));
    // The limit is inclusive: a file of exactly the limit is read, and one byte more is tooLarge.
    EXPECT_EQ(readRegularFile(exact, 2097152).size(), 2097152u);
    // Any FileError kind other than the two named ones is reported as "other".
    auto kindOf = [](const std::string& path, std::int64_t limit) {
        try {
            readRegularFile(path, limit);
            return std::string("read");
        } catch (const FileError& error) {
            return std::string(error.kind() == FileError::Kind::notRegularFile ? "notRegular"
                               : error.kind() == FileError::Kind::tooLarge    ? "tooLarge"
                                                                               : "other");
        }
    };
    EXPECT_EQ(kindOf(over, 2097152), "tooLarge");
    ASSERT_EQ(symlink(exact.c_str(), dir.file("link").c_str()), 0);
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
    // A symbolic link is refused even when it points to a regular file within the limit.
    EXPECT_EQ(kindOf(dir.file("link"), 10 << 20), "notRegular");
    EXPECT_EQ(kindOf(dir.path(), 10), "notRegular");
    // A missing file is reported as no regular file rather than as a kind of its own.
    EXPECT_EQ(kindOf(dir.file("missing"), 10), "notRegular");
    EXPECT_EQ(kindOf(dir.file("fifo"), 10), "notRegular");
    // A character device is not read, however small the limit.
    EXPECT_EQ(kindOf("/dev/zero", 10), "notRegular");
    // A path the system cannot even look up names no regular file.
    EXPECT_EQ(kindOf(dir.file(std::string(300, 'n')), 10), "notRegular");
}

TEST(Files, WritesNewFilesWithoutReplacingAnything) {
    karvel::testing::TemporaryDirectory dir;
    auto path = dir.file("a/b/out.txt");
    // The missing parents a/b are created first.
    writeNewFile(path, "one");
    EXPECT_EQ(karvel::testing::readFile(path), "one");
    ASSERT_EQ(symlink("/nonexistent/target", dir.file("dangling").c_str()), 0);
    // An existing file, a directory and even a dangling link, whose target does not exist, all
    // count as already there. None is written through or replaced.
    for (const auto& target : {path, dir.path(), dir.file("dangling")}) {
        try {
            writeNewFile(target, "two");
            ADD_FAILURE() << target;
        } catch (const FileError& error) {
            EXPECT_EQ(error.kind(), FileError::Kind::alreadyExists);
        }
    }
    EXPECT_EQ(karvel::testing::readFile(path), "one");
    // A path ending in a slash and the empty path cannot be created.
    for (const auto& target : {dir.file("x/"), std::string()}) {
        try {
            writeNewFile(target, "two");
            ADD_FAILURE() << target;
        } catch (const FileError& error) {
            EXPECT_EQ(error.kind(), FileError::Kind::cannotCreate) << target;
        }
    }
    // The failed attempts leave nothing behind, and the dangling link is listed as a link, not
    // followed.
    EXPECT_EQ(listDirectory(dir.path()), (std::vector<DirectoryEntry>{{"a", FileKind::directory},
                                                                      {"dangling", FileKind::symbolicLink}}));

    // With the umask cleared, the modes show exactly what writeNewFile asks for: 0600 when the
    // last argument is true, 0666 otherwise.
    mode_t old = umask(0);
    writeNewFile(dir.file("key"), "k", true);
    writeNewFile(dir.file("open"), "o");
    umask(old);
    struct stat status {};
    stat(dir.file("key").c_str(), &status);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    stat(dir.file("open").c_str(), &status);
    EXPECT_EQ(status.st_mode & 0777, 0666u);

    // replaceFile overwrites the file that writeNewFile refused to touch.
    replaceFile(path, "three");
    EXPECT_EQ(karvel::testing::readFile(path), "three");
}

TEST(Files, CreatesOwnerOnlyDirectoriesWhateverTheUmask) {
    using karvel::testing::modeOf;
    // 0477 takes even the owner's read bit away from what mkdir makes.
    for (const mode_t mask : {mode_t{0000}, mode_t{0022}, mode_t{0077}, mode_t{0477}}) {
        SCOPED_TRACE(mask);
        karvel::testing::TemporaryDirectory dir;
        const mode_t saved = umask(mask);
        // The final directory is 0700 whatever the umask, including the intermediate one.
        createOwnerOnlyDirectory(dir.file("own"));
        createOwnerOnlyDirectory(dir.file("a/b/own"));
        umask(saved);
        EXPECT_EQ(modeOf(dir.file("own")), 0700u);
        EXPECT_EQ(modeOf(dir.file("a/b/own")), 0700u);
        // Parents are made as createDirectories makes them.
        EXPECT_EQ(modeOf(dir.file("a/b")), 0777u & ~mask);
        // Under mask 0477 the parents lose the owner's read bit. Setting them back to 0700 lets
        // the temporary directory be listed and removed.
        chmod(dir.file("a").c_str(), 0700);
        chmod(dir.file("a/b").c_str(), 0700);
    }

    karvel::testing::TemporaryDirectory dir;
    // What is already there is left as it is; a file is no directory.
    ASSERT_EQ(mkdir(dir.file("open").c_str(), 0755), 0);
    chmod(dir.file("open").c_str(), 0755);
    createOwnerOnlyDirectory(dir.file("open"));
    EXPECT_EQ(modeOf(dir.file("open")), 0755u);
    dir.write("file", "f");
    try {
        // A regular file in the way is a system error with ENOTDIR, and its content is left as it
        // was.
        createOwnerOnlyDirectory(dir.file("file"));
        ADD_FAILURE() << "a file taken for a directory";
    } catch (const FileError& error) {
        EXPECT_EQ(error.kind(), FileError::Kind::system);
        EXPECT_EQ(error.code(), ENOTDIR);
    }
    EXPECT_EQ(karvel::testing::readFile(dir.file("file")), "f");
}
