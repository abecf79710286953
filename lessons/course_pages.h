// How the pages of the two courses group into lessons: the tutor's lesson
// tables, which the course tool also checks the course files against.
#pragma once

#include <array>
#include <cstdint>

// The first page of every lesson after lesson 0, which starts at page 1.
inline constexpr std::array<int16_t, 14> ThaiLessonStarts = {14, 24, 31, 38, 43, 49, 54, 60, 64, 67, 71, 76, 80, 87};
inline constexpr std::array<int16_t, 12> EnglishLessonStarts = {13, 20, 24, 28, 32, 35, 40, 44, 49, 60, 64, 69};

// The page after a course's last one: the intro file's last "[Page]" line
// closes the page before it, and a student stored on it has finished.
inline constexpr int16_t ThaiEndPage = 91;
inline constexpr int16_t EnglishEndPage = 74;
