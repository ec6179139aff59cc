// Sequence connections and identifier reservation from M_Sequence.
#include <gtest/gtest.h>

#include "databaseconnection.h"
#include "sqltestsupport.h"
