// The processes a host started from our program: found by their program file, their environment
// read, their end seen as the host sees it. Depends on Linux's /proc.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace e2e {

// The processes whose program file is this one.
std::vector<pid_t> ProcessesOf(const std::string& program);
// Gone, or a zombie waiting for its parent to reap it.
bool Ended(pid_t pid);
// A variable of the process's environment as it started; empty when unset.
std::string EnvironmentValue(pid_t pid, const std::string& name);
// The live processes (zombies aside) whose environment has name=value: what a program started,
// whatever it became, carries the environment it was given.
std::vector<pid_t> ProcessesWithEnvironment(const std::string& name, const std::string& value);
// The process's name (its program file's name, as the kernel keeps it); empty when it is gone.
std::string ProcessName(pid_t pid);
// The user the process runs as; -1 when it is gone.
uid_t OwnerOf(pid_t pid);
// For a failure's message, what a process that should have ended is doing: each thread's name,
// state, the kernel function it waits in, and the signals pending, blocked and caught.
std::string DescribeProcess(pid_t pid);

}  // namespace e2e
