#pragma once
// Which processes hold a file open (Linux: their /proc/PID/fd links). Used
// before a library file is replaced, to refuse while another program (a
// second player, a command-line tool, a database server) has it open.
#include <QList>
#include <QString>

namespace quorvel::library {

// The processes (this one included) with fFile open; those whose folders
// cannot be read (other users' processes, without the rights) are not seen.
QList<qint64> ProcessesHoldingFile(const QString& fFile);

} // namespace quorvel::library
