// The submissions of a roster: found in the files and folders given, each
// named, and each known by a hash of its files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "expected.h"

namespace roster {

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
// folder's by name, or why it cannot: a path that is none of these, a
// folder submission with no .cpp or several, a symbolic link in one, a
// name that is not a program's, two submissions of one name.
tools::Expected<std::vector<Submission>, std::string> findSubmissions(
    const std::vector<std::string>& paths);

// Whether name can name a program (sortbench-<name>): letters, digits,
// '_', '-' and '.', starting with a letter or digit, at most 64.
bool goodName(std::string_view name);

// A hash of the submission's files (their paths and bytes) and of salt
// (what else changes its result), as 16 hexadecimal digits; throws
// std::runtime_error when a file cannot be read.
std::string submissionHash(const Submission& submission, std::string_view salt);

// The 64-bit FNV-1a hash of text, as 16 hexadecimal digits.
std::string hash16(std::string_view text);

}  // namespace roster
