// The checker's reading of "battles1.jss": a section for every party name the script gives,
// blocks numbered 1, 2, ... without gaps, and only commands the block executor knows.
// Called by content_check.
#pragma once

#include "check/check_report.hpp"
#include "check/script_check.hpp"

void checkBattleScript(const ScriptModel& script, CheckFindings& findings);
