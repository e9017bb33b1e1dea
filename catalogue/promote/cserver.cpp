// CServer: fetch server list of one source (see cserver.h).
#include "catalogue/promote/cserver.h"

#include <cstdio>

namespace {

// Failures of the current server after which it is dropped from the list.
const int kFailuresBeforeRemoval = 4;

}  // namespace

CServer::CServer(const char *name) { AddServer(name); }

CServer *CServer::AddServer(const char *name) {
  // The id is the count before adding, and RemoveServer does not renumber, so after removing index
  // 1 of ids 0, 1, 2 the ids are 0 and 2.
  ids_.push_back(GetNumServers());
  names_.emplace_back(name ? name : "");
  failures_.push_back(0);
  sqlStates_.push_back(0);
  return this;
}

int CServer::RemoveServer(int index) {
  // The last remaining server is never removed.
  if (GetNumServers() < 2 || !Valid(index)) return 0;
  names_.erase(names_.begin() + index);
  ids_.erase(ids_.begin() + index);
  failures_.erase(failures_.begin() + index);
  sqlStates_.erase(sqlStates_.begin() + index);
  return 1;
}

int CServer::GetCurrentServer() const { return GetNumServers() <= 0 ? -1 : current_; }

// Steps from the given index rather than from current_; past the end it wraps current_ to 0 but
// answers -1, so a caller's loop ends there.
int CServer::GetNextServer(int index) {
  if (index + 1 < static_cast<int>(ids_.size())) {
    current_ = index + 1;
    return current_;
  }
  current_ = 0;
  return -1;
}

int CServer::ServerFailure(int index) {
  if (!Valid(index)) return 0;
  ++failures_[index];
  // Failures of a server other than the current one are counted but never remove it; the current
  // one goes when its count reaches 4.
  if (index != current_ || failures_[index] < kFailuresBeforeRemoval) return 0;
  // The name is copied first because the erase in RemoveServer destroys the stored string.
  std::string name = names_[index];
  if (!RemoveServer(index)) return 0;
  std::fprintf(stderr, "%s is no longer a good server.... We will remove it from the list!\n",
               name.c_str());
  return 1;
}

int CServer::NextAfterFailure(int index) {
  if (!ServerFailure(index)) return GetNextServer(index);
  // The following server now stands at index.
  if (index < GetNumServers()) {
    current_ = index;
    return index;
  }
  current_ = 0;
  return -1;
}

const char *CServer::GetServerIPFromID(int index) const {
  return Valid(index) ? names_[index].c_str() : nullptr;
}

int CServer::GetFailures(int index) const { return Valid(index) ? failures_[index] : -1; }

int CServer::GetID(int index) const { return Valid(index) ? ids_[index] : -1; }

void CServer::SetSQL(int index, SQL_STATE state) {
  if (Valid(index)) sqlStates_[index] = state;
}

SQL_STATE CServer::IsSQL(int index) const { return Valid(index) ? sqlStates_[index] : 0; }
