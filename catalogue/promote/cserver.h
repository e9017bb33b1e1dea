// CServer: the ordered fetch servers of one source, with the current server, the failure
// count of each and the removal of a server that keeps failing.
#pragma once

#include <string>
#include <vector>

// Whether the remote catalogue copy is to be skipped for a server (1) or tried (anything else).
typedef int SQL_STATE;

class CServer {
 public:
  CServer() = default;
  explicit CServer(const char *name);
  CServer(const CServer &) = delete;
  CServer &operator=(const CServer &) = delete;

  // Appends a copy of name with no failures, SQL state 0 and the id count-before-adding.
  CServer *AddServer(const char *name);
  // Removes the server at index: 1, or 0 (nothing removed) when fewer than 2 servers are
  // left or index names none.
  int RemoveServer(int index);
  // The current server's index; -1 for an empty list.
  int GetCurrentServer() const;
  // Makes index + 1 current and answers it; past the last server makes 0 current and
  // answers -1.
  int GetNextServer(int index);
  // Counts a failed fetch from the server at index. The fourth failure of the current
  // server removes it (never the last one) with a message on standard error; the answer is
  // 1 when it was removed, else 0.
  int ServerFailure(int index);
  // After a failed fetch from index: ServerFailure, then the index of the server to try
  // next, or -1 when the end of the list is reached (the list then starts again at 0). A
  // server that moved into a removed one's place is tried next, not skipped.
  int NextAfterFailure(int index);

  // The name at index (not copied); null when index names no server.
  const char *GetServerIPFromID(int index) const;
  int GetNumServers() const { return static_cast<int>(names_.size()); }
  // The failure count and id of the server at index; -1 when index names none.
  int GetFailures(int index) const;
  int GetID(int index) const;
  void SetSQL(int index, SQL_STATE state);
  // The SQL state at index; 0 when index names no server.
  SQL_STATE IsSQL(int index) const;

 private:
  bool Valid(int index) const { return index >= 0 && index < GetNumServers(); }

  int current_ = 0;
  std::vector<SQL_STATE> sqlStates_;
  std::vector<int> failures_;
  std::vector<std::string> names_;
  std::vector<int> ids_;
};
