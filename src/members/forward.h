#pragma once
// The member pickers that windows of other folders hold by pointer.

namespace qv::members {
class MemberListGrid;
class MemberRangePick;
class MemberSearchPanel;
struct MemberRangeFields;
} // namespace qv::members
