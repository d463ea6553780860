#pragma once
// How many workstations use the database now: their attachments to it, counted by the
// database server itself. The handshake only sees a workstation while it logs in (the
// connection ends with the login window) and a workstation that quits sends nothing, so
// its check-ins never drop; a workstation's attachments end when it quits or dies.
#include <QString>

// Distinct workstation programs (address and process) attached to file, this count's own
// attachment and the server's system ones left out. False with the reason when the
// database cannot be asked.
bool CountWorkstations(const QString& file, int* count, QString* error);
