#pragma once
// Hostile pages of a chosen size built from a real page of a parser (a seed
// of its corpus) and the parser's markers: the page repeated, and for each
// marker the repeated page without it, with it only at the very end, with a
// long run of it where it first stands, and that run closed by a line feed.
// These are the shapes that made parsers quadratic: a missing end marker
// that every field search runs to, and many start markers on one line.

#include "FuzzTarget.h"

#include <string>
#include <vector>

namespace kelo::fuzz {

struct HostileShape {
    std::string name;
    std::string page;
};

// The largest seed in corpusRoot/TARGET (the real page shape), or empty.
std::string BasePage(const std::string& corpusRoot, const TargetDef& target);
std::vector<HostileShape> HostileShapes(const std::string& base, const std::vector<std::string>& markers,
                                        std::size_t size);
// This thread's CPU seconds for one run of the target on the page.
double SecondsToParse(const TargetDef& target, const std::string& page);
// This thread's CPU seconds for one memmem pass over the page (a marker that
// is not in it), the floor any parser's time is measured against.
double SecondsForMemmem(const std::string& page);

} // namespace kelo::fuzz
