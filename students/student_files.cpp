#include "students/student_files.h"
int16_t StudentHash(const std::string&) { return 1; }
uint8_t FindStudent(const std::string&) { return 1; }
uint8_t AddStudent(const std::string&) { return 1; }
uint8_t DeleteStudent(const std::string&) { return 1; }
uint8_t SaveProgress(const std::string&) { return 1; }
void ReadStudentRecord(int16_t) {}
void CreateStudentFiles() {}
void CompactStudentFiles() {}
StudentRecord BlankStudentRecord() { return {}; }
void EncodeReal48(double, uint8_t out[6]) { for (int i = 0; i < 6; ++i) out[i] = 0; }
double DecodeReal48(const uint8_t[6]) { return 0; }
