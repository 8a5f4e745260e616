/*
 * Checks that each CLIError factory produces one fixed message, and that description() and what()
 * return the same text. It also checks that an absent draft reason differs from an empty one. The
 * table pairs each factory call with its exact expected text, so any change of wording in CLIError
 * must be made here too. The usage case compares against usageText() and not a literal, so the
 * help text can change without editing this table.
 */
#include <gtest/gtest.h>

#include "cli/CLIError.h"

namespace karvel::cli {
namespace {

TEST(CLIError, EveryCaseHasItsFixedText) {
    // draftUnavailable shows how a reason is joined: with no argument the text ends at "draft";
    // with an argument, even an empty one, ": " and the argument are appended, so "" leaves a
    // trailing ": ".
    const std::vector<std::pair<CLIError, std::string>> cases = {
        {CLIError::duplicateResourceOption("--icon"), "resource option --icon was given more than once"},
        {CLIError::duplicateResourceOption("--icon-url"),
         "resource option --icon-url was given more than once"},
        {CLIError::draftUnavailable(), "source has no safe baseline draft"},
        {CLIError::draftUnavailable(""), "source has no safe baseline draft: "},
        {CLIError::draftUnavailable("baseline behavior is overridden"),
         "source has no safe baseline draft: baseline behavior is overridden"},
        {CLIError::packageHasNoIcon("com.example.reader"),
         "package com.example.reader carries no icon.png, so catalogues can only show its initial"},
        {CLIError::usage(), usageText()},
        {CLIError::invalidPublicKey(), "public key must be base64-encoded Ed25519 raw key data"},
        {CLIError::invalidPrivateKey(), "private key file must contain base64-encoded Ed25519 raw key data"},
        {CLIError::insecurePrivateKeyFile(),
         "private key must be a regular, non-symlink file readable only by its owner (mode 0600)"},
        {CLIError::inputNotRegularFile(), "input must be a regular, non-symlink file"},
        {CLIError::inputTooLarge(), "input exceeds the supported size limit"},
        {CLIError::outputAlreadyExists(), "output already exists"},
        {CLIError::cannotWriteOutput(), "could not create output"},
        {CLIError::invalidUTF8(), "source input must be UTF-8"},
        {CLIError::invalidCorpus(),
         "corpus must be a regular Keiyoushi-style repository tree within tooling limits"},
        {CLIError::invalidQuery(), "health-check query must contain 1 to 256 UTF-8 bytes"},
        {CLIError::invalidLanguage(), "language must be a lowercase ISO-style code such as en or pt-br"},
        {CLIError::corpusGroupNotFound(), "requested corpus group was not found"},
    };
    // Both accessors are checked because what() hands out a C string that must match description()
    // character for character; EXPECT_STREQ compares the contents, not the pointers.
    for (const auto& [error, text] : cases) {
        EXPECT_EQ(error.description(), text);
        EXPECT_STREQ(error.what(), text.c_str());
    }
}

TEST(CLIError, AbsentAndEmptyReasonsDiffer) {
    // Equality takes the reason into account: no reason and an empty reason are unequal, while two
    // identical reasons compare equal, and the form without an argument still reports the
    // draftUnavailable kind.
    EXPECT_NE(CLIError::draftUnavailable(), CLIError::draftUnavailable(""));
    EXPECT_EQ(CLIError::draftUnavailable("x"), CLIError::draftUnavailable("x"));
    EXPECT_EQ(CLIError::draftUnavailable().kind(), CLIError::Kind::draftUnavailable);
}

}  // namespace
}  // namespace karvel::cli
