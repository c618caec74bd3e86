/*
 * Gathers what a comparison found about machines into two forms: a list of machines that need a
 * look, and a lookup by which a run finds its machine's group and baseline check.
 * machines_to_look_at goes through the findings from most to least serious and merges the reasons
 * that share a machine, type, version and hardware. standings and standing_key must build the same
 * key, or a run would not find its machine.
 */
#include "analysis/fleet.h"

#include "text/count_text.h"

namespace pyrelite {

const char* stored_name(LookAtKind kind) {
    switch (kind) {
        case LookAtKind::wrong_image:
            return "wrong_image";
        case LookAtKind::below_baseline:
            return "below_baseline";
        case LookAtKind::slow_for_group:
            return "slow_for_group";
        case LookAtKind::missing:
            return "missing";
        case LookAtKind::undetermined:
            return "undetermined";
    }
    return "";
}

// against_group is a negative fraction for a slow machine, so -0.075 reads as "7.5 %".
std::string slow_text(const MachineInGroup& m) {
    return "slow for its group: " + number_text(-100.0 * m.against_group, "%.1f %%") + " below the group's median";
}

std::vector<FoundRun> wrong_images(const Comparison& comparison) {
    std::vector<FoundRun> wrong;
    for (const FoundRun& r : comparison.not_ranked) {
        if (r.result.verified == false) wrong.push_back(r);
    }
    return wrong;
}

std::string wrong_image_text(const FoundRun& run) {
    return "wrong image: the run at " + run.source +
           " rendered an image that differs from the reference, so this machine or its build computes wrong "
           "results and no score of it can be trusted";
}

std::vector<LookAt> machines_to_look_at(const FleetFindings& fleet) {
    std::vector<LookAt> look;
    std::map<std::tuple<std::string, std::optional<RunType>, std::string, std::string, std::int32_t>, std::size_t>
        index;
    const auto add = [&](LookAt l) {
        // look.size() is the place the new entry is about to take. Positions are kept rather than
        // pointers, since push_back may move the entries.
        const auto [at, added] = index.try_emplace({l.machine, l.type, l.version, l.cpu, l.threads}, look.size());
        if (added) {
            look.push_back(std::move(l));
        } else {
            // Only the reason is added: kind and median stay those of the first finding, which is
            // why the blocks below must run from most to least serious.
            look[at->second].why += "; " + l.why;
        }
    };
    for (const FoundRun& r : fleet.wrong_images) {
        add({LookAtKind::wrong_image, machine_of(r), r.result.type, r.result.version, r.result.system.cpu_name,
             r.result.threads, std::nullopt, wrong_image_text(r)});
    }
    for (const BaselineCheck& c : fleet.checks) {
        if (c.outcome == BaselineOutcome::below) {
            add({LookAtKind::below_baseline, c.machine, c.type, c.version, c.cpu, c.threads, c.median(), c.why});
        }
    }
    if (fleet.show_groups) {
        for (const MachineGroup& g : fleet.groups) {
            for (const MachineInGroup& m : g.machines) {
                if (m.slow) {
                    add({LookAtKind::slow_for_group, m.machine, g.type, g.version, g.cpu, g.threads, m.median(),
                         slow_text(m)});
                }
            }
        }
    }
    for (const std::string& machine : fleet.missing) {
        add({LookAtKind::missing, machine, std::nullopt, "", "", 0, std::nullopt,
             "expected, but no run of it was found in the files compared"});
    }
    // A second pass over the checks, so that undetermined ones come after the missing machines.
    for (const BaselineCheck& c : fleet.checks) {
        if (c.outcome == BaselineOutcome::undetermined) {
            add({LookAtKind::undetermined, c.machine, c.type, c.version, c.cpu, c.threads, c.median(), c.why});
        }
    }
    return look;
}

// The standings point into fleet, which must outlive the map and keep its vectors unchanged.
std::map<StandingKey, MachineStanding> standings(const FleetFindings& fleet) {
    std::map<StandingKey, MachineStanding> found;
    if (fleet.show_groups) {
        for (const MachineGroup& g : fleet.groups) {
            for (const MachineInGroup& m : g.machines) {
                MachineStanding& s = found[{g.version, g.type, g.cpu, g.threads, m.machine}];
                s.group = &g;
                s.machine = &m;
            }
        }
    }
    // A machine with a check but no group shown gets an entry here whose group and machine stay
    // null.
    for (const BaselineCheck& c : fleet.checks) found[{c.version, c.type, c.cpu, c.threads, c.machine}].check = &c;
    return found;
}

StandingKey standing_key(const FoundRun& r) {
    return {r.result.version, r.result.type, r.result.system.cpu_name, r.result.threads, machine_of(r)};
}

}  // namespace pyrelite
