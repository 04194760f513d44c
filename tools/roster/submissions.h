// The submissions of a roster: found in the files and folders given, each
// named, and each known by a hash of its files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "expected.h"

namespace roster {

// A submission's file larger than this is not a sort body's.
inline constexpr size_t kLargestSubmissionFile = size_t{4} << 20;

struct Submission {
  std::string name;              // its file's stem or its folder's name
  std::filesystem::path folder;  // the folder its files are in
  std::string body;              // the body's path in folder: "heap.cpp"
  // Its files' paths in folder, in order: the body alone for a .cpp given
  // as it is, every regular file of a folder otherwise.
  std::vector<std::string> files;
};

// Finds the submissions of paths (files and folders, as given). A .cpp
// file is a submission; a folder that holds no folder and, beside one
// .cpp, only headers (.h, .hh, .hpp, .hxx, .inc), at least one, is one
// submission; any other folder holds one submission per entry (a .cpp
// file, or a folder with exactly one .cpp in it and its headers), other
// files and hidden entries left out. Returns them in the order given, each
// folder's by name. A symbolic link (given, an entry of a folder, or in a
// submission's folder), a folder submission with no .cpp or several, and
// a name that is not a program's are left out, never read, with a line
// each in skipped ("skipped 'class/x.cpp': a symbolic link"). Returns why
// it cannot: a path that is none of these, two submissions of one name,
// one file given twice, nothing left to grade.
tools::Expected<std::vector<Submission>, std::string> findSubmissions(
    const std::vector<std::string>& paths, std::vector<std::string>& skipped);

// Whether name can name a program (sortbench-<name>): letters, digits,
// '_', '-' and '.', starting with a letter or digit, at most 64.
bool goodName(std::string_view name);

// A hash of the submission's files (their paths and bytes) and of salt
// (what else changes its result), as 16 hexadecimal digits; throws
// std::runtime_error when a file cannot be read.
std::string submissionHash(const Submission& submission, std::string_view salt);

// Reads the submission's file at path into content, never through a
// symbolic link in its place, and only a regular file of at most
// kLargestSubmissionFile; returns "" or why it cannot.
std::string readSubmissionFile(const std::filesystem::path& path,
                               std::string& content);

// The 64-bit FNV-1a hash of text, as 16 hexadecimal digits.
std::string hash16(std::string_view text);

}  // namespace roster
