#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "html/HTMLDocument.h"
#include "html/HTMLNestingScan.h"

using namespace karvel;

namespace {

// The nesting the parser really builds: the most elements on one path below body
// (html, head and body not counted).
std::size_t parsedNesting(const std::string& html, bool fragment) {
    HTMLDocument document = fragment ? HTMLDocument::parseBodyFragment(html) : HTMLDocument::parse(html);
    std::size_t deepest = 0;
    for (HTMLElement element : document.select("*")) {
        std::size_t depth = 0;
        for (std::optional<HTMLElement> e = element; e && !e->isDocument(); e = e->parent()) {
            std::string_view name = e->tagName();
            if (name != "html" && name != "head" && name != "body") ++depth;
        }
        deepest = std::max(deepest, depth);
    }
    return deepest;
}

}  // namespace

TEST(HTMLNestingScan, CountsElementsThatStayOpen) {
    struct Case {
        const char* html;
        std::size_t nesting;
    };
    const Case cases[] = {
        {"", 0},
        {"plain text < 3 and 4 > 2", 0},
        {"<div><div></div></div>", 2},
        {"<DIV><Span></SPAN></div>", 2},
        {"<div><span></div><div>", 2},                       // </div> closes the span too
        {"<div></span></b><div>", 2},                        // end tags with nothing open change nothing
        {"<br><img src=x><hr/><input><meta charset=utf-8>", 0},
        {"<p><li><td><tr><option><dd><dt>", 3},              // li > option > dd: the rest close or are ignored
        {"<html><head></head><body><div>", 1},
        {"<div/><div/>", 2},                                 // HTML ignores the slash on its own elements
        {"<svg><g/><g/><path d='M0'/></svg>", 1},            // foreign elements do close themselves
        {"<svg/><div>", 1},
        {"<!-- <div><div> --><div>", 1},
        {"<!--><div>", 1},
        {"<!---><div>", 1},
        {"<!-- a --!><div>", 1},
        {"<!DOCTYPE html><div>", 1},
        {"<?xml version='1.0'?><div>", 1},
        {"<div title='a > b' data-x=\"<div>\"><span>", 2},
        {"<div title=a/><span>", 2},
        {"<script><div><div></script><div>", 1},
        {"<script>if (a </scripty) {}</script><div>", 1},
        {"<style>p > a {}</STYLE ><div>", 1},
        {"<textarea><div></textarea><title><div></title><div>", 1},
        {"<script>never closed <div><div>", 0},
        {"<plaintext><div><div>", 1},                        // the rest is the plaintext element's text
        {"<a href=1><a href=2><a href=3>", 1},              // a new link closes the open one
        {"<form><form><form>", 1},                          // nested forms are ignored
        {"<div", 0},
        {"<div title='unclosed", 0},
        {"</>", 0},
        {"</ div><div>", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.html);
        EXPECT_EQ(estimateHTMLNesting(c.html, 100), c.nesting);
    }
}

TEST(HTMLNestingScan, StopsEarlyAndCountsAttributes) {
    std::string deep;
    for (int i = 0; i < 1000; ++i) deep += "<div>";
    EXPECT_EQ(estimateHTMLNesting(deep, 10), 11u);
    EXPECT_EQ(estimateHTMLNesting(deep, 5000), 1000u);

    struct Case {
        const char* html;
        std::size_t attributes;
    };
    const Case cases[] = {
        {"<div>", 0},
        {"<div a b=1 c='x y' d=\"z\">", 4},
        {"<div a=1/ b/>", 2},
        {"<i x><b a b c></b><u y>", 3},
        {"<div a='1'b>", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.html);
        EXPECT_EQ(scanHTMLShape(c.html, 100, 100).mostAttributes, c.attributes);
    }
    EXPECT_EQ(scanHTMLShape("<div a b c d e f>", 100, 3).mostAttributes, 4u);
}

// Misnested markup keeps elements open that a count of start and end tags would
// close; each row is the scan's count, and the parser's nesting is never deeper.
TEST(HTMLNestingScan, FollowsTheTreeBuilderThroughMisnesting) {
    struct Case {
        const char* html;
        std::size_t nesting;
    };
    const Case cases[] = {
        {"<span><div></span><span><div></span>", 4},        // </span> is ignored: a block is in the way
        {"<b><div></b><b><div></b>", 4},                    // the div stays open around the closed b
        {"<x-a><x-b></x-a><x-a><x-b></x-a>", 3},            // the parser takes unknown names as one
        {"<div><b a=1></div>x<div><b a=2></div>x", 3},      // closed formatting elements re-open
        {"<form><div></form><form><div></form>", 4},        // </form> leaves what it holds open
        {"<div><object></div><div><object></div>", 4},      // object bounds the scope of </div>
        {"<div><template></div><div><template></div>", 4},
        {"<h1><div><h2></h1><h1><div><h2></h1>", 5},        // </h1> closes the innermost heading
        {"<a><div><a><div>", 4},
        {"<i><p></i><i><p></i>", 3},
        {"<p><table><tr><td>x", 5},                         // quirks mode: the table stays in the p
        {"<!DOCTYPE html><p><table><tr><td>x", 4},
        {"<ul><li><li><li>", 2},
        {"<dl><dd><dt><dd>", 2},
        {"<dd><li><dd><li>", 4},                            // a list item does not close a dd
        {"<select><div><option><option>", 2},               // a select takes no div
        {"<div><select></div>", 2},
        {"<table><tr><td><span><td><span>", 5},              // a new cell closes the old one
        {"<table><div><tr><td>", 4},
        {"<svg><g><div><g>", 2},                            // div leaves the svg
        {"<math><mi><div>", 3},                             // ... but not inside mi
        {"<noscript><div>", 1},                             // a noscript in the head holds no div
        {"<frameset><frameset><frameset>", 3},
        {"<frameset><plaintext><frameset>", 2},             // a frameset takes the plaintext tag as nothing
        {"<a a=0><tt><strike><a a=0></strike><tt><tt><tt><a a=0>", 5},  // re-opened in their first order
        {"<b><i><u><s><div></b>x", 5},                      // copies of the closed ones nest in the div
        {"<template><div><form><span></form><i>", 5},        // </form> in a template changes nothing here
        {"<rt><main></rt><rt><main></rt>", 2},               // this parser does not count main as a block
        {"<template><b><i><object></template><em><u>", 4},   // b and i outlive the template: object's marker
                                                            // goes, not the template's
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.html);
        EXPECT_EQ(estimateHTMLNesting(c.html, 100), c.nesting);
        EXPECT_LE(parsedNesting(c.html, false), c.nesting);
    }
    // A foreign element named like a table part makes the parser read on in ways the
    // scan does not follow; such markup only comes from someone crafting it: refused.
    EXPECT_GT(estimateHTMLNesting("<table><svg><td><desc><select><table><td>", 100), 100u);
}

// Tag soup from fixed seeds: the scan's count is at least the parser's nesting
// (a leaf element, which the scan does not count, aside), and a short piece of
// soup repeated many times does not let the parser's nesting run ahead of it.
TEST(HTMLNestingScan, NeverFallsFarBelowTheParser) {
    const char* names[] = {"div", "span", "p", "b", "i", "a", "li", "ul", "dd", "dt", "table", "tr", "td", "th",
                           "tbody", "caption", "colgroup", "select", "option", "optgroup", "form", "button", "h1",
                           "h2", "em", "font", "nobr", "section", "object", "template", "svg", "math", "g", "mi",
                           "foreignObject", "desc", "annotation-xml", "x-a", "x-b", "pre", "br", "img", "hr",
                           "textarea", "script", "style", "noscript", "frameset", "body", "head", "ruby", "rt",
                           "rtc", "small", "u", "main", "plaintext", "dialog"};
    unsigned long long seed = 7;
    auto next = [&seed] {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<unsigned>(seed >> 33);
    };
    auto soup = [&](int tokens) {
        std::string html;
        for (int k = 0; k < tokens; ++k) {
            unsigned r = next() % 100;
            std::string name = names[next() % (sizeof(names) / sizeof(names[0]))];
            if (r < 45) {
                html += "<" + name + (next() % 4 == 0 ? " a=" + std::to_string(next() % 3) : "") +
                        (next() % 7 == 0 ? " color=x" : "") + (next() % 9 == 0 ? " encoding=text/html" : "") +
                        (next() % 11 == 0 ? "/>" : ">");
            } else if (r < 80) {
                html += "</" + name + ">";
            } else if (r < 90) {
                html += "x";
            } else if (r < 95) {
                html += " ";
            } else {
                html += r < 97 ? "<!--c-->" : "<![CDATA[y]]>";
            }
        }
        return html;
    };
    for (int round = 0; round < 400; ++round) {
        std::string single = soup(40);
        std::string repeated;
        std::string unit = soup(4);
        for (int k = 0; k < 60; ++k) repeated += unit;
        // Misnested formatting elements in soup this dense can leave the count a step
        // or two short; repetition must not add to that.
        const std::pair<std::string, std::size_t> inputs[] = {
            {single, 3}, {"<!DOCTYPE html>" + single, 3}, {repeated, 1}};
        for (bool fragment : {false, true}) {
            for (const auto& [html, slack] : inputs) {
                SCOPED_TRACE(html);
                std::size_t scanned = scanHTMLShape(html, 100000, 100000, fragment).deepestNesting;
                std::size_t parsed = 0;
                try {
                    parsed = parsedNesting(html, fragment);
                } catch (const HTMLDocumentError&) {
                    continue;
                }
                EXPECT_LE(parsed, scanned + slack);
            }
        }
    }
}
