// The body of the options end to end: a text or HTML file given with --text
// or --html arrives as it was written, in both parts of the draft, and the
// pictures that HTML shows are found by parsing it and embedded once each.
// Every draft is read back by Python's e-mail parser and by reformime.
#include "app/options_body.h"

#include <system_error>

#include "app/run_outcome.h"
#include "mime/markdown.h"
#include "platform/syscalls.h"
#include "tests/app/draft_harness.h"

using namespace draft_harness;

namespace {

std::string render_check(const fs::path& message, const Lines& entries) {
  return python_check("render_check.py", message, entries);
}

// Runs msgmake in `dir`; checks that it wrote the draft quietly and made
// no work folder.
void expect_written(const TempFolder& dir, const Lines& args, const fs::path& input = {}) {
  const RunResult run = run_msgmake_args(dir.path(), args, input);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_FALSE(fs::exists(dir / "WRK"));
}

// The Content-ID of the draft's n-th embedded part (from 1), without its
// angle brackets.
std::string content_id(const std::string& message, int n) {
  size_t at = 0;
  for (int i = 0; i < n && at != std::string::npos; ++i) at = message.find("Content-ID: <", at + 1);
  if (at == std::string::npos) return "?";
  at += 13;
  return message.substr(at, message.find('>', at) - at);
}

std::string repeat(const std::string& text, size_t times) {
  std::string out;
  for (size_t i = 0; i < times; ++i) out += text;
  return out;
}

// Characters from every stretch of Unicode, controls included, in lines.
std::string unicode_sample() {
  std::string text;
  int column = 0;
  for (uint32_t c = 1; c <= 0x10FFFF; c += c < 0x800 ? 7 : 331) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    if (c < 0x80) {
      text += static_cast<char>(c);
    } else if (c < 0x800) {
      text += {static_cast<char>(0xC0 | c >> 6), static_cast<char>(0x80 | (c & 0x3F))};
    } else if (c < 0x10000) {
      text += {static_cast<char>(0xE0 | c >> 12), static_cast<char>(0x80 | (c >> 6 & 0x3F)),
               static_cast<char>(0x80 | (c & 0x3F))};
    } else {
      text += {static_cast<char>(0xF0 | c >> 18), static_cast<char>(0x80 | (c >> 12 & 0x3F)),
               static_cast<char>(0x80 | (c >> 6 & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
    }
    if (++column % 40 == 0) text += '\n';
  }
  return text;
}

TEST(options_body_test, a_text_comes_back_exactly_in_both_parts) {
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"columns", "Filesystem      Size  Used\n/dev/sda1        40G   12G\n\tindented\ttabs\t\n  two  spaces  \n"},
      {"markup stays text", "<b>not bold</b> & &amp; <!-- shown --> <img src=\"x.png\"> </div>\n"},
      {"long line, no end", repeat("caf\xC3\xA9 <&> \xE4\xB8\xAD=\t", 500)},
      {"blank lines", "\n\n\nx\n\n"},
      {"CR LF line ends", "one\r\ntwo\r\n"},
      {"byte-order mark", "\xEF\xBB\xBFmarked\n"},
      {"Unicode", unicode_sample()},
      {"empty", ""},
  };
  for (const auto& c : cases) {
    TempFolder dir;
    write_bytes(dir / "body.txt", c.text);
    expect_written(dir, {"-o", "m.eml", "--text", "body.txt", "--font-size", "3"});
    EXPECT_EQ(render_check(dir / "m.eml", {"plain\tbody.txt", "shown\tbody.txt", "style\tfont-family: monospace;"}),
              "ok\n")
        << c.name;
    EXPECT_EQ(mime_check(dir / "m.eml", {}), "ok\n") << c.name;
  }
}

TEST(options_body_test, html_without_pictures_comes_back_byte_for_byte) {
  const struct {
    const char* name;
    std::string html;
    bool document;
  } cases[] = {
      {"style of several lines", "<style>\n.c6 { color: red;\n  font-weight: bold }\n</style>\n<p class=\"c6\">x</p>\n",
       false},
      {"pre", "<pre>\n  one\n    two\n</pre>\n", false},
      {"textarea with a long line", "<textarea>" + repeat("word ", 80) + "</textarea>\n", false},
      {"long link", "<a href=\"https://example.com/" + repeat("p", 250) + "?a=1&amp;b=2\">link</a>\n", false},
      {"long line, no end", repeat("<b>caf\xC3\xA9</b> \xF0\x9F\x98\x80 ", 300), false},
      {"whole document", "<!DOCTYPE html>\n<html><head><title>T</title></head><body>x</body></html>\n", true},
      {"html element first", "  <HTML lang=\"de\"><body>Gr\xC3\xBC\xC3\x9F" "e</body></html>", true},
      {"comment before the doctype", "<!-- made by hand -->\n<!DOCTYPE html><html><body>y</body></html>\n", true},
  };
  for (const auto& c : cases) {
    TempFolder dir;
    write_bytes(dir / "body.html", c.html);
    expect_written(dir, {"-o", "m.eml", "--html", "body.html"});
    const Lines entries = c.document ? Lines{"document\tbody.html", "nostyle"}
                                     : Lines{"html\tbody.html", "style\tfont-family: Arial;"};
    EXPECT_EQ(render_check(dir / "m.eml", entries), "ok\n") << c.name;
    EXPECT_EQ(mime_check(dir / "m.eml", {}), "ok\n") << c.name;
  }
}

TEST(options_body_test, the_plain_part_is_the_htmls_text) {
  TempFolder dir;
  write_bytes(dir / "body.html", "<p>Hello <b>Ann</b> &amp; caf&eacute;</p>");
  write_bytes(dir / "plain.txt", "Hello Ann & caf\xC3\xA9\n");
  expect_written(dir, {"-o", "m.eml", "--html", "body.html"});
  EXPECT_EQ(render_check(dir / "m.eml", {"plain\tplain.txt", "html\tbody.html"}), "ok\n");
}

// `ascii` as UTF-16 code units, little- or big-endian.
std::string utf16(const std::string& ascii, bool big_endian) {
  std::string out;
  for (const char c : ascii) out += big_endian ? std::string{'\0', c} : std::string{c, '\0'};
  return out;
}

// A body in another character set arrives as UTF-8: read in the set its
// byte-order mark tells, else the one named, else an HTML's own, which then
// declares utf-8.
TEST(options_body_test, a_body_in_any_character_set_arrives_as_utf8) {
  const struct {
    const char* name;
    std::string bytes;
    Lines args;  // the body is "body", or standard input from it for "-"
    const char* check;  // how the page shows the UTF-8 text (render_check.py)
    std::string utf8;
  } cases[] = {
      {"windows-1252 named", "caf\xE9 \x93q\x94\n", {"--text", "body", "--charset", "cp1252"}, "plain",
       "caf\xC3\xA9 \xE2\x80\x9Cq\xE2\x80\x9D\n"},
      {"UTF-16 by its mark", "\xFF\xFE" + utf16("h", false) + "\xE9" + std::string(1, '\0') + utf16("\n", false),
       {"--text", "-"}, "plain", "h\xC3\xA9\n"},
      {"a word processor's HTML",
       "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\"></head>\n"
       "<body><p>caf\xE9 \x96 \x93q\x94</p></body></html>\n",
       {"--html", "body"}, "document",
       "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"></head>\n"
       "<body><p>caf\xC3\xA9 \xE2\x80\x93 \xE2\x80\x9Cq\xE2\x80\x9D</p></body></html>\n"},
      {"UTF-16 HTML by its mark", "\xFE\xFF" + utf16("<p>x</p>\n", true), {"--html", "-"}, "html", "<p>x</p>\n"},
      {"Shift_JIS HTML named", "<p>\x93\xFA\x96\x7B</p>\n", {"--html", "body", "--charset", "Shift_JIS"}, "html",
       "<p>\xE6\x97\xA5\xE6\x9C\xAC</p>\n"},
      {"Markdown in Latin-9", "# \xA4\n", {"--markdown", "body", "--charset", "ISO-8859-15"}, "plain",
       "# \xE2\x82\xAC\n"},
  };
  for (const auto& c : cases) {
    if (c.args[0] == "--markdown" && !mime::markdown_available()) continue;
    TempFolder dir;
    write_bytes(dir / "body", c.bytes);
    write_bytes(dir / "want", c.utf8);
    Lines args = {"-o", "m.eml"};
    append(args, c.args);
    expect_written(dir, args, c.args[1] == "-" ? dir / "body" : fs::path());
    Lines entries = {std::string(c.check) + "\twant"};
    if (c.args[0] == "--text") entries.push_back("textonly");
    EXPECT_EQ(render_check(dir / "m.eml", entries), "ok\n") << c.name;
    EXPECT_EQ(mime_check(dir / "m.eml", {}), "ok\n") << c.name;
  }
}

// Markdown: the plain part is the text as written; the HTML part is it
// rendered, GitHub's tables included, in the page of the options, and the
// pictures it shows are embedded as those of --html are.
TEST(options_body_test, markdown_is_sent_as_written_and_rendered) {
  if (!mime::markdown_available()) GTEST_SKIP() << "this build renders no Markdown";
  TempFolder dir;
  fs::create_directories(dir / "notes");
  write_bytes(dir / "notes" / "chart.png", picture_bytes(300, 7));
  write_bytes(dir / "notes" / "plan.md",
              "# Plan\n\n| Item | Cost |\n|------|-----:|\n| Tea  | 3 |\n\n![chart](chart.png) ~~old~~\n"
              "<script>alert(1)</script>\n");
  expect_written(dir, {"-o", "m.eml", "--markdown", "notes/plan.md", "--font-size", "5"});
  const std::string shown[] = {
      "<h1>Plan</h1>", "<th align=\"right\">Cost</th>", "<td>Tea</td>", "<del>old</del>",
      "&lt;script>alert(1)&lt;/script>",  // left out of the page, as GitHub does
      "<img src=\"cid:" + content_id(read_bytes(dir / "m.eml"), 1) + "\" alt=\"chart\" />"};
  Lines entries = {"plain\tnotes/plan.md", "style\tfont-size: x-large;"};
  for (size_t i = 0; i < std::size(shown); ++i) {
    write_bytes(dir / ("shown" + std::to_string(i)), shown[i]);
    entries.push_back("html\tshown" + std::to_string(i));
  }
  EXPECT_EQ(render_check(dir / "m.eml", entries), "ok\n");
  EXPECT_EQ(mime_check(dir / "m.eml", {image_entry(1, "chart.png", "notes/chart.png"), kOptionsContentIds}), "ok\n");
}

// The renderer holds the whole text: a larger Markdown than it may hold is
// refused, as is a picture that the Markdown may not show.
TEST(options_body_test, markdown_too_large_or_showing_a_file_outside_is_refused) {
  if (!mime::markdown_available()) GTEST_SKIP() << "this build renders no Markdown";
  const struct {
    const char* name;
    std::string markdown;
    std::string says;
  } cases[] = {
      {"too large", std::string((4 << 20) + 1, 'x'), "'notes/plan.md' is larger than 4 MiB, the most a Markdown body can have"},
      {"outside", "![key](../k/id_rsa)\n", "the image 'notes/../k/id_rsa' (shown by 'notes/plan.md') is outside"},
  };
  for (const auto& c : cases) {
    TempFolder dir;
    fs::create_directories(dir / "notes");
    fs::create_directories(dir / "k");
    write_bytes(dir / "k" / "id_rsa", "-----BEGIN OPENSSH PRIVATE KEY-----\n");
    write_bytes(dir / "notes" / "plan.md", c.markdown);
    const RunResult run = run_msgmake_args(dir.path(), {"-o", "m.eml", "--markdown", "notes/plan.md"});
    EXPECT_EQ(run.exit_code, 65) << c.name;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << c.name << ": " << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << c.name << ": " << run.err;
    EXPECT_FALSE(fs::exists(dir / "m.eml")) << c.name;
  }
}

// Only the src of <img> counts, however it is written; a source names a file
// from the HTML's folder; a file is embedded once, however often and by
// whatever name it is shown; remote and inline sources stay as they are.
TEST(options_body_test, pictures_are_found_by_parsing_and_resolved_from_the_htmls_folder) {
  TempFolder dir;
  fs::create_directories(dir / "news" / "img");
  write_bytes(dir / "news" / "pic.png", picture_bytes(400, 1));
  write_bytes(dir / "news" / "img" / "b.gif", picture_bytes(300, 2));
  write_bytes(dir / "news" / "a&b.jpg", picture_bytes(200, 3));
  write_bytes(dir / "news" / "secret.txt", "secret");
  write_bytes(dir / "pic.png", picture_bytes(50, 4));  // the current folder's is not the HTML's
  const std::string html =
      "<p>img src=\"secret.txt\" and <iframe src=\"secret.txt\"></iframe></p>\n"
      "<img src='pic.png' alt=\"secret.txt\">\n"
      "<IMG ALT=x\nSRC = \"img/b.gif\"><img src=\"./pic.png\"><img src=pic.png>\n"
      "<img src=\"a&amp;b.jpg\"><!-- <img src=\"secret.txt\"> -->\n"
      "<img src=\"http://example.com/x.png\"><img src=\"https://example.com/y.png\">"
      "<img src=\"data:image/gif;base64,R0lGOD==\"><img src=\"cid:other\">\n"
      "<script>var s = '<img src=\"secret.txt\">';</script>\n";
  write_bytes(dir / "news" / "index.html", html);
  expect_written(dir, {"-o", "m.eml", "--html", "news/index.html"});
  EXPECT_EQ(mime_check(dir / "m.eml", {image_entry(1, "pic.png", "news/pic.png"), image_entry(2, "b.gif", "news/img/b.gif"),
                                        image_entry(3, "a&b.jpg", "news/a&b.jpg"), kOptionsContentIds}),
            "ok\n");
  // What stays of the HTML, with the embedded sources made cid: references.
  std::string kept = html;
  const std::string message = read_bytes(dir / "m.eml");
  const std::string cid[] = {"", "src=\"cid:" + content_id(message, 1) + "\"", "SRC = \"cid:" + content_id(message, 2) + "\"",
                             "src=\"cid:" + content_id(message, 3) + "\""};
  const std::pair<std::string, std::string> rewritten[] = {
      {"src='pic.png'", cid[1]}, {"SRC = \"img/b.gif\"", cid[2]}, {"src=\"./pic.png\"", cid[1]}, {"src=pic.png", cid[1]},
      {"src=\"a&amp;b.jpg\"", cid[3]}};
  for (const auto& [from, to] : rewritten) kept.replace(kept.find(from), from.size(), to);
  write_bytes(dir / "kept.html", kept);
  EXPECT_EQ(render_check(dir / "m.eml", {"html\tkept.html"}), "ok\n");
}

// The folders of the pictures tests: an HTML in news/ beside pictures,
// files that are no pictures, and a key and a picture in k/, outside it.
void make_picture_folders(const TempFolder& dir) {
  fs::create_directories(dir / "news");
  fs::create_directories(dir / "k");
  write_bytes(dir / "news" / "pic.png", picture_bytes(400, 1));
  write_bytes(dir / "news" / "my photo.png", picture_bytes(300, 2));
  write_bytes(dir / "news" / "notes.txt", "notes\n");
  write_bytes(dir / "news" / "blob.bin", "\x01\x02" + random_bytes(100, 3));
  write_bytes(dir / "news" / "empty.png", "");
  write_bytes(dir / "k" / "id_rsa", "-----BEGIN OPENSSH PRIVATE KEY-----\n");
  write_bytes(dir / "k" / "pic.png", picture_bytes(200, 4));
  fs::create_symlink("pic.png", dir / "news" / "in.png");
  fs::create_symlink("../k/pic.png", dir / "news" / "out.png");
}

// "@" stands for the test's folder, as an absolute path.
std::string at_folder(std::string text, const TempFolder& dir) {
  for (size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + 1))
    text.replace(at, 1, dir.path().string());
  return text;
}

// Runs msgmake on news/index.html that holds `html`, with `options` after
// it, in the folders of the pictures tests.
RunResult run_on_news(const TempFolder& dir, const std::string& html, const Lines& options) {
  make_picture_folders(dir);
  write_bytes(dir / "news" / "index.html", at_folder(html, dir));
  Lines args = {"-o", "m.eml", "--html", "news/index.html"};
  for (const std::string& option : options) args.push_back(at_folder(option, dir));
  return run_msgmake_args(dir.path(), args);
}

// An HTML shows only the pictures of its folder and of the folders named
// with --pictures-from, links followed, and only what is a picture by its
// content; anything else is refused before anything is written.
TEST(options_body_test, a_picture_that_the_user_did_not_mean_is_refused) {
  const std::string refused_outside =
      "(shown by 'news/index.html') is outside the HTML's folder; to show it, name a folder that holds it with "
      "--pictures-from";
  const struct {
    const char* name;
    std::string html;
    Lines args;
    int exit_code;
    std::string says;
  } cases[] = {
      {"a key beside the folder", "<img src=\"../k/id_rsa\">", {}, 65, "the image 'news/../k/id_rsa' " + refused_outside},
      {"an absolute path", "<img src=\"@/k/pic.png\">", {}, 65, "the image '@/k/pic.png' " + refused_outside},
      {"a path in references", "<img src=\"&#x2F;etc&#x2F;passwd\">", {}, 65, "the image '/etc/passwd' " + refused_outside},
      {"a Windows path", "<img src=\"\\etc\\passwd\">", {}, 65, "the image '\\etc\\passwd' " + refused_outside},
      {"a link that leads out", "<img src=\"out.png\">", {}, 65, "the image 'news/out.png' " + refused_outside},
      {"an encoded way out", "<img src=\"..%2Fk%2Fpic.png\">", {}, 65, "the image 'news/../k/pic.png' " + refused_outside},
      {"a file URL", "<img src=\"file://@/k/pic.png\">", {}, 65, "the image '@/k/pic.png' " + refused_outside},
      {"another folder than the one named", "<img src=\"../k/pic.png\">", {"--pictures-from", "news"}, 65,
       "the image 'news/../k/pic.png' " + refused_outside},
      {"text", "<img src=\"notes.txt\">", {}, 65, "the image 'news/notes.txt' (shown by 'news/index.html') is text, not a picture"},
      {"other bytes", "<img src=blob.bin>", {}, 65, "the image 'news/blob.bin' (shown by 'news/index.html') is not a picture"},
      {"empty", "<img src=empty.png>", {}, 65, "the image 'news/empty.png' (shown by 'news/index.html') is empty, not a picture"},
      {"text by -i", "<p>x</p>", {"-i", "news/notes.txt"}, 65, "the image 'news/notes.txt' is text, not a picture"},
      {"a NUL byte", std::string("<img src=\"a\0b.png\">", 19), {}, 65,
       "the image source 'a\\0b.png' (shown by 'news/index.html') holds a NUL byte"},
      {"an encoded NUL byte", "<img src=\"a%00b.png\">", {}, 65, "the image source 'a%00b.png' (shown by 'news/index.html') holds a NUL byte"},
      {"a picture folder missing", "<img src=pic.png>", {"--pictures-from", "none"}, 66,
       "cannot read the picture folder 'none': File Not Found"},
      {"a picture folder that is a file", "<img src=pic.png>", {"--pictures-from", "news/notes.txt"}, 66,
       "cannot read the picture folder 'news/notes.txt': it is not a folder"},
  };
  for (const auto& c : cases) {
    TempFolder dir;
    const RunResult run = run_on_news(dir, c.html, c.args);
    EXPECT_EQ(run.exit_code, c.exit_code) << c.name << ": " << run.err;
    EXPECT_NE(run.err.find(at_folder(c.says, dir)), std::string::npos) << c.name << ": " << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << c.name << ": " << run.err;
    EXPECT_FALSE(fs::exists(dir / "m.eml")) << c.name;
  }
}

// What names no local file stays as written and is never read; a query or a
// fragment is no part of a file's name, and percent-encoding and file URLs
// are decoded; a folder named with --pictures-from lends its pictures.
TEST(options_body_test, sources_are_read_as_a_browser_reads_them) {
  const struct {
    const char* name;
    std::string html;
    Lines args;
    Lines images;  // number, name, file of the test's folder
  } cases[] = {
      {"not local files",
       "<img src=\"//cdn.example.com/l.png\"><img src=\"about:blank\"><img src=\"javascript:x()\">"
       "<img src=\"\\\\host\\share\\p.png\"><img src=\"file://host/p.png\"><img src=\"#top\"><img src=\"?v=1\">\n",
       {}, {}},
      {"queries, fragments, encodings and a link within",
       "<img src=\"pic.png?v=1\"><img src=\"my%20photo.png#x\"><img src=\"file:in.png\"><img src=\"./pic.png\">\n",
       {}, {"1", "pic.png", "news/pic.png", "2", "my photo.png", "news/my photo.png"}},
      {"a folder named for pictures",
       "<img src=\"@/k/pic.png\"><img src=\"../k/pic.png\"><img src=\"out.png\"><img src=\"file://localhost@/k/pic.png\">\n",
       {"--pictures-from", "k", "--pictures-from", "@/news"}, {"1", "pic.png", "k/pic.png"}},
  };
  for (const auto& c : cases) {
    TempFolder dir;
    const RunResult run = run_on_news(dir, c.html, c.args);
    EXPECT_EQ(run.exit_code, 0) << c.name << ": " << run.err;
    EXPECT_EQ(run.err, "") << c.name;
    Lines entries = {kOptionsContentIds};
    for (size_t i = 0; i + 2 < c.images.size(); i += 3)
      entries.push_back(image_entry(std::stoi(c.images[i]), c.images[i + 1], c.images[i + 2]));
    EXPECT_EQ(mime_check(dir / "m.eml", entries), "ok\n") << c.name;
    if (entries.size() == 1) {
      EXPECT_EQ(render_check(dir / "m.eml", {"html\tnews/index.html"}), "ok\n") << c.name;
    }
  }
}

// Script and style are raw text however many attributes their tag has:
// nothing in them is shown as text or taken for a picture.
TEST(options_body_test, raw_text_stays_raw_whatever_its_tag) {
  TempFolder dir;
  make_picture_folders(dir);
  std::string attributes;
  for (int i = 0; i < 300; ++i) attributes += " a" + std::to_string(i);
  write_bytes(dir / "news" / "index.html", "<p>Hi</p><script" + attributes + ">var k = '<img src=\"../k/id_rsa\">';</script>"
                                           "<style" + attributes + ">p { color: red }</style>\n");
  write_bytes(dir / "plain.txt", "Hi\n");
  expect_written(dir, {"-o", "m.eml", "--html", "news/index.html"});
  EXPECT_EQ(render_check(dir / "m.eml", {"plain\tplain.txt", "html\tnews/index.html"}), "ok\n");
  EXPECT_EQ(mime_check(dir / "m.eml", {}), "ok\n");
}

TEST(options_body_test, pictures_of_standard_input_resolve_from_the_current_folder) {
  TempFolder dir;
  fs::create_directories(dir / "elsewhere");
  write_bytes(dir / "logo.gif", picture_bytes(500, 3));
  write_bytes(dir / "elsewhere" / "page.html", "<p>Hello</p>\n<img\n src=\"logo.gif\" alt=\"logo\"> below\n");
  expect_written(dir, {"-o", "m.eml", "--html", "-", "-i", "logo.gif"}, dir / "elsewhere" / "page.html");
  // The picture of -i is the HTML's own: one part, shown twice.
  EXPECT_EQ(mime_check(dir / "m.eml", {image_entry(1, "logo.gif", "logo.gif"), kOptionsContentIds}), "ok\n");
}

// A device is read as a pipe is, to its end: /dev/null is an empty body.
TEST(options_body_test, a_device_is_read_like_a_pipe) {
  TempFolder dir;
  write_bytes(dir / "empty.txt", "");
  expect_written(dir, {"-o", "file.eml", "--text", "empty.txt"});
  expect_written(dir, {"-o", "device.eml", "--text", "/dev/null"});
  EXPECT_EQ(read_bytes(dir / "device.eml"), read_bytes(dir / "file.eml"));
}

// Standard input is read once to be checked and kept for the two parts.
TEST(options_body_test, a_text_from_standard_input_is_kept_for_both_parts) {
  TempFolder dir;
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "line " + std::to_string(i) + "\t\xE2\x80\x94 " + repeat("x", i % 90) + "\n";
  write_bytes(dir / "body.txt", text);
  expect_written(dir, {"-o", "m.eml", "--text", "-", "--background", "#FFFFFF"}, dir / "body.txt");
  EXPECT_EQ(render_check(dir / "m.eml", {"plain\tbody.txt", "shown\tbody.txt"}), "ok\n");
}

// The page, font and colours apply to a text and to a fragment, and leave a
// whole document as it is: the pictures of -i and the background sound
// follow it.
TEST(options_body_test, the_options_style_a_page_but_not_a_document) {
  TempFolder dir;
  write_bytes(dir / "body.txt", "text\n");
  write_bytes(dir / "fragment.html", "<p>fragment</p>\n");
  write_bytes(dir / "document.html", "<!DOCTYPE html><html><body><p>document</p></body></html>\n");
  write_bytes(dir / "chart.png", picture_bytes(120, 5));
  write_bytes(dir / "chime.wav", random_bytes(90, 6));
  const Lines style = {"--background", "#FFFFF0", "--font-color", "#102030", "--font-size", "5", "--font",
                       "Caf\xC3\xA9 'Sans'", "-i", "chart.png", "--sound", "chime.wav"};
  const Lines styled = {"style\tbackground-color: #FFFFF0; color: #102030; font-family: 'Caf\xC3\xA9 \\'Sans\\'';"
                        " font-size: x-large;"};
  const struct {
    const char* option;
    const char* file;
    Lines entries;
  } cases[] = {
      {"--text", "body.txt", {"shown\tbody.txt", styled[0]}},
      {"--html", "fragment.html", {"html\tfragment.html", styled[0]}},
      {"--html", "document.html", {"html\tdocument.html", "nostyle"}},
  };
  for (const auto& c : cases) {
    Lines args = {"-o", "m.eml", c.option, c.file};
    append(args, style);
    expect_written(dir, args);
    EXPECT_EQ(render_check(dir / "m.eml", c.entries), "ok\n") << c.file;
    EXPECT_EQ(mime_check(dir / "m.eml", {image_entry(1, "chart.png", "chart.png"), sound_entry("chime.wav", "chime.wav"),
                                          kOptionsContentIds}),
              "ok\n")
        << c.file;
    std::string page = read_bytes(dir / "m.eml");
    for (size_t soft = page.find("=\r\n"); soft != std::string::npos; soft = page.find("=\r\n", soft)) page.erase(soft, 3);
    EXPECT_NE(page.find("<img src=3D\"cid:" + content_id(page, 1) + "\""), std::string::npos) << c.file;
    EXPECT_NE(page.find("<bgsound src=3D\"cid:" + content_id(page, 2) + "\" loop=3D\"1\">"), std::string::npos)
        << c.file;
  }
}

TEST(options_body_test, a_body_or_picture_that_cannot_be_had_is_refused_before_anything_is_written) {
  const struct {
    const char* name;
    Lines args;
    const char* input;  // standard input, from a file of the folder
    int exit_code;
    std::string says;
  } cases[] = {
      {"dead picture", {"--html", "news/dead.html"}, nullptr, 66,
       "cannot read image 'news/gone.png' (shown by 'news/dead.html'): File Not Found"},
      {"picture that is a folder", {"--html", "news/folder.html"}, nullptr, 66,
       "cannot read image 'news/.' (shown by 'news/folder.html'): it is a folder, not a file"},
      {"HTML not UTF-8", {"--html", "news/latin1.html"}, nullptr, 65,
       "line 3 of 'news/latin1.html' is not valid UTF-8; name the character set it is in with --charset"},
      {"not of its mark's set", {"--text", "utf16.txt"}, nullptr, 65, "line 2 of 'utf16.txt' is not valid UTF-16LE"},
      {"not of the named set", {"--html", "-", "--charset", "shift_jis"}, "sjis.html", 65,
       "line 2 of standard input is not valid SHIFT_JIS"},
      {"input not UTF-8", {"--text", "-"}, "news/latin1.html", 65, "line 3 of standard input is not valid UTF-8"},
      {"cut character at the end", {"--text", "cut.txt"}, nullptr, 65, "line 2 of 'cut.txt' is not valid UTF-8"},
      {"body missing", {"--text", "none.txt"}, nullptr, 66, "cannot read body file 'none.txt': File Not Found"},
  };
  for (const auto& c : cases) {
    TempFolder dir;
    fs::create_directories(dir / "news");
    write_bytes(dir / "news" / "dead.html", "<p>fine</p>\n<img src=\"gone.png\">\n");
    write_bytes(dir / "news" / "folder.html", "<img src=\"\">\n<img src=\".\">\n");
    write_bytes(dir / "news" / "latin1.html", "<p>\n</p>\ncaf\xE9\n");
    write_bytes(dir / "cut.txt", "one\ntwo \xE4\xB8");
    write_bytes(dir / "utf16.txt", std::string("\xFF\xFEh\0i\0\n\0\0\xDC", 10));
    write_bytes(dir / "sjis.html", "<p>\x93\xFA\x96\x7B</p>\n<p>\x93");
    Lines args = {"-o", "m.eml"};
    append(args, c.args);
    const RunResult run = run_msgmake_args(dir.path(), args, c.input ? dir / c.input : fs::path());
    EXPECT_EQ(run.exit_code, c.exit_code) << c.name;
    EXPECT_EQ(run.err.rfind("msgmake: ", 0), 0u) << c.name << ": " << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << c.name << ": " << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << c.name << ": " << run.err;
    EXPECT_FALSE(fs::exists(dir / "m.eml")) << c.name;
    EXPECT_FALSE(fs::exists(dir / "WRK")) << c.name;
  }
}

// A body passes through in bounded memory, however long its lines and
// however many: the program's whole address space is held to 16 MiB, a
// few times what it takes to start, for bodies larger than that.
TEST(options_body_test, a_body_of_any_size_passes_in_bounded_memory) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's shadow memory needs more address space than the limit here";
#endif
  const std::string limit = "prlimit --as=" + std::to_string(16 << 20);
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"one long line", repeat("0123456789abcdef", 1 << 20) + "\n"},
      {"a million blank lines", std::string(1 << 20, '\n')},
  };
  for (const auto& c : cases) {
    TempFolder dir;
    write_bytes(dir / "body", c.text);
    const struct {
      Lines args;
      fs::path input;
    } runs[] = {{{"-o", "m.eml", "--text", "body"}, {}}, {{"-o", "m.eml", "--html", "-"}, dir / "body"}};
    for (const auto& run : runs) {
      const RunResult result = run_msgmake_args(dir.path(), run.args, run.input, "", limit);
      EXPECT_EQ(result.exit_code, 0) << c.name << " " << run.args[2] << ": " << result.err;
      EXPECT_GT(fs::file_size(dir / "m.eml"), c.text.size()) << c.name;
      EXPECT_FALSE(fs::exists(dir / "WRK")) << c.name;
    }
  }
}

// In-process: a read that fails, at the first reading or a later one, ends
// the run with the system's cause and the body's name.
TEST(options_body_test, a_read_that_fails_is_refused_with_its_cause) {
  TempFolder dir;
  const std::string file = (dir / "body.txt").string();
  write_bytes(file, std::string(100000, 'x'));
  const struct {
    const char* name;
    bool at_first_reading;
    std::string says;
  } cases[] = {
      {"first", true, "cannot read body file '" + file + "': "},
      {"again", false, "cannot read the body again from '" + file + "': "},
  };
  for (const auto& c : cases) {
    plat::syscall_guard guard;
    app::RunOutcome& outcome = app::run_outcome();
    outcome.reset();
    if (c.at_first_reading) plat::fail_syscall(plat::syscall_id::read, 1, std::errc::io_error, 0);
    const app::BodyRequest request{app::BodyKind::text, file, {}, {}, {}};
    app::OptionsBody body;
    const bool prepared = body.open(request) && body.prepare(request);
    EXPECT_EQ(prepared, !c.at_first_reading) << c.name;
    if (prepared) {
      plat::fail_syscall(plat::syscall_id::read, 1, std::errc::io_error, 0);
      EXPECT_FALSE(body.read([](std::string_view) {})) << c.name;
    }
    EXPECT_EQ(outcome.exit_code(), app::kExitIoError) << c.name;
    EXPECT_EQ(outcome.refused_text.rfind(c.says, 0), 0u) << c.name << ": " << outcome.refused_text;
    outcome.reset();
  }
}

// In-process: a body from a pipe that cannot be kept (the disk is full)
// ends the run with 74, before or at the second reading.
TEST(options_body_test, a_pipe_that_cannot_be_kept_fails_the_run) {
  // More than the platform gathers before it writes; a writer of its own.
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  const pid_t writer = fork();
  if (writer == 0) {
    close(ends[0]);
    const std::string text(300000, 'x');
    _exit(write(ends[1], text.data(), text.size()) == static_cast<ssize_t>(text.size()) ? 0 : 1);
  }
  close(ends[1]);
  const std::string name = "/dev/fd/" + std::to_string(ends[0]);
  plat::syscall_guard guard;
  app::RunOutcome& outcome = app::run_outcome();
  outcome.reset();
  const app::BodyRequest request{app::BodyKind::text, name, {}, {}, {}};
  app::OptionsBody body;
  ASSERT_TRUE(body.open(request));
  plat::fail_syscall(plat::syscall_id::write, 1, std::errc::no_space_on_device, 0);
  const bool kept = body.prepare(request) && body.read([](std::string_view) {});
  EXPECT_FALSE(kept);
  EXPECT_EQ(outcome.exit_code(), app::kExitIoError);
  EXPECT_NE(outcome.refused_text.find("'" + name + "'"), std::string::npos) << outcome.refused_text;
  body.release();
  close(ends[0]);
  waitpid(writer, nullptr, 0);
  outcome.reset();
}

// A run whose body comes from a pipe reads it before it holds the work
// folder: while its writer is slow, another run in the same folder writes
// its message at once. The first run is known to be reading when the test
// has written more than a pipe holds.
TEST(options_body_test, a_slow_body_pipe_holds_no_other_run_back) {
  TempFolder dir;
  write_bytes(dir / "b.txt", "the other run's body\n");
  int body[2];
  ASSERT_EQ(pipe2(body, O_CLOEXEC), 0);  // the run keeps only its standard input
  const pid_t slow = start_msgmake_args(dir.path(), {"-o", "p.eml", "--text", "-"}, body[0]);
  close(body[0]);
  const std::string line = std::string(99, 'x') + "\n";
  const std::string chunk = repeat(line, 10000);  // 1 MB, far more than a pipe holds
  ASSERT_EQ(write(body[1], chunk.data(), chunk.size()), static_cast<ssize_t>(chunk.size()));
  const RunResult other = run_msgmake_args(dir.path(), {"-o", "q.eml", "--text", "b.txt"});
  EXPECT_EQ(other.exit_code, 0) << other.err;
  EXPECT_EQ(other.err, "");
  EXPECT_TRUE(fs::exists(dir / "q.eml"));
  close(body[1]);
  int status = 0;
  ASSERT_EQ(waitpid(slow, &status, 0), slow);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_NE(read_bytes(dir / "p.eml").find(line.substr(0, 60)), std::string::npos);
  EXPECT_FALSE(fs::exists(dir / "WRK"));
}

}  // namespace
