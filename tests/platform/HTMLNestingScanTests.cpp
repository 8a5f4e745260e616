/*
 * Tests estimateHTMLNesting, which counts the elements still open at the end of an HTML text, and
 * scanHTMLShape, which also reports the most attributes found on any one tag. Each helper takes a
 * bound after which its count stops. The cases pin down which constructs open nothing: void
 * elements, elements whose end tag is optional, comments, doctypes, processing instructions,
 * markup inside quoted attribute values and markup inside raw text elements.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/HTMLNestingScan.h"

using namespace karvel;

// An unclosed script or plaintext swallows the rest of the input, so the divs after it count 0. An
// unfinished tag or quote counts nothing either.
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
        {"<p><li><td><tr><option><dd><dt>", 0},              // end tags optional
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
        {"<plaintext><div><div>", 0},
        {"<a href=1><a href=2><a href=3>", 1},              // a new link closes the open one
        {"<form><form><form>", 1},                          // nested forms are ignored
        {"<div", 0},
        {"<div title='unclosed", 0},
        {"</>", 0},
        {"</ div><div>", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.html);
        // A bound of 100 lies above every expected count, so no case stops early.
        EXPECT_EQ(estimateHTMLNesting(c.html, 100), c.nesting);
    }
}

TEST(HTMLNestingScan, StopsEarlyAndCountsAttributes) {
    std::string deep;
    for (int i = 0; i < 1000; ++i) deep += "<div>";
    // With a bound of 10, the scan of 1000 divs stops at 11, one past the bound. This lets a
    // caller tell when the bound was exceeded without counting all 1000.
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
        // mostAttributes is the largest count on a single tag, not a total: in "<i x><b a b
        // c></b><u y>" the b tag's 3 wins. Stray slashes are not attributes, and a quoted value
        // ends an attribute even with no space before the next one.
        EXPECT_EQ(scanHTMLShape(c.html, 100, 100).mostAttributes, c.attributes);
    }
    // Six attributes under a bound of 3 report 4, again one past the bound.
    EXPECT_EQ(scanHTMLShape("<div a b c d e f>", 100, 3).mostAttributes, 4u);
}
