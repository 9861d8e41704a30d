#pragma once
// Included last by every .cpp of records/, engine/ and the rules of a turn in game/: that
// code computes and never touches files, the terminal, the clock or the environment.
// Poisoning the names of such calls turns any use of them into a compile error. It must be
// the last include, because the poison also hits the standard headers' own uses of these
// names. A test checks that every such .cpp ends its includes with this header. Give it a
// block of its own after a comment line, e.g. "// Last: no I/O in this file.", so that
// include sorting leaves it last.

#pragma GCC poison printf fprintf vprintf vfprintf dprintf puts fputs putchar fputc putc
#pragma GCC poison fwrite fread fgets fgetc getc getchar gets scanf fscanf vscanf vfscanf
#pragma GCC poison fopen freopen fdopen fclose fflush fseek ftell rewind tmpfile rename
#pragma GCC poison open openat creat read write pread pwrite close lseek unlink mkdir
#pragma GCC poison cout cerr clog cin wcout wcerr wclog wcin
#pragma GCC poison ifstream ofstream fstream filebuf wifstream wofstream wfstream
#pragma GCC poison system popen pclose fork execv execve execvp
#pragma GCC poison getenv setenv putenv secure_getenv
#pragma GCC poison time clock gettimeofday clock_gettime localtime gmtime
