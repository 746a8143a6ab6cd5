// libpq, taken from its library when the first PostgreSQL session needs it
// instead of being linked: a program working on a SQLite file then never maps it
// nor the dozen libraries it brings (TLS, Kerberos, LDAP, SASL), which were a
// third of what the dynamic loader did before the first window could show. The
// server's own Qt driver links libpq, so a session that is open always finds it.
#pragma once

#include <libpq-fe.h>

#include <QString>

#define TEMVORA_LIBPQ_FUNCTIONS(X)                                                                                     \
    X(PQclear)                                                                                                         \
    X(PQcmdTuples)                                                                                                     \
    X(PQdescribePrepared)                                                                                              \
    X(PQerrorMessage)                                                                                                  \
    X(PQexec)                                                                                                          \
    X(PQexecParams)                                                                                                    \
    X(PQexecPrepared)                                                                                                  \
    X(PQfname)                                                                                                         \
    X(PQfreemem)                                                                                                       \
    X(PQftype)                                                                                                         \
    X(PQgetResult)                                                                                                     \
    X(PQgetisnull)                                                                                                     \
    X(PQgetlength)                                                                                                     \
    X(PQgetvalue)                                                                                                      \
    X(PQisBusy)                                                                                                        \
    X(PQnfields)                                                                                                       \
    X(PQnparams)                                                                                                       \
    X(PQntuples)                                                                                                       \
    X(PQparamtype)                                                                                                     \
    X(PQprepare)                                                                                                       \
    X(PQresultErrorField)                                                                                              \
    X(PQresultErrorMessage)                                                                                            \
    X(PQresultStatus)                                                                                                  \
    X(PQsendQueryParams)                                                                                               \
    X(PQsendQueryPrepared)                                                                                             \
    X(PQsetSingleRowMode)                                                                                              \
    X(PQstatus)                                                                                                        \
    X(PQtransactionStatus)                                                                                             \
    X(PQunescapeBytea)

namespace temvora::pq {

struct Functions {
#define TEMVORA_LIBPQ_MEMBER(name) decltype(&::name) name = nullptr;
    TEMVORA_LIBPQ_FUNCTIONS(TEMVORA_LIBPQ_MEMBER)
#undef TEMVORA_LIBPQ_MEMBER
};

// Loads the library once (later calls answer at once, from any thread): false,
// with the loader's reason, when it or one of its functions cannot be found.
bool Load(QString* error = nullptr);

// The functions; only after Load has answered true.
const Functions& Loaded();

// Each function under its own name in this namespace, called as pq::PQexec(...).
#define TEMVORA_LIBPQ_FORWARD(name)                                                                                    \
    template <typename... Args>                                                                                        \
    inline auto name(Args... args) -> decltype(::name(args...))                                                        \
    {                                                                                                                  \
        return Loaded().name(args...);                                                                                 \
    }
TEMVORA_LIBPQ_FUNCTIONS(TEMVORA_LIBPQ_FORWARD)
#undef TEMVORA_LIBPQ_FORWARD

// For a result held by a unique_ptr.
inline void ClearResult(PGresult* result)
{
    Loaded().PQclear(result);
}

} // namespace temvora::pq
