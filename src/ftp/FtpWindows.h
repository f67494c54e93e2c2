#pragma once
// The FTP program with its windows: the connect window while connecting, then the browse window (browse
// mode) or the hidden one whose load runs the one transfer (direct mode). Gives the exit code.

namespace lumvo::ftp {

class FtpProgram;

int runFtpWindows(FtpProgram& program);

} // namespace lumvo::ftp
