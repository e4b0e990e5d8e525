"""How the end-to-end tests report: a line for each check as it is made ("ok" or "FAIL", its
name and, failing, what was found instead), then the tally, which gives the exit status."""

import shutil


def check(results, name, condition, detail=""):
    """Records whether the check held and prints its line; gives whether it held."""
    results.append((name, bool(condition)))
    print(f"{'ok  ' if condition else 'FAIL'} {name}" + (f": {detail}" if detail and not condition
                                                          else ""))
    return bool(condition)


def summary(results):
    """Prints the tally of the checks; gives the exit status."""
    failed = sum(1 for _, passed in results if not passed)
    print(f"{len(results) - failed} passed, {failed} failed")
    return 1 if failed else 0


def tools_missing(results, *tools):
    """Records a failed check for each tool that is not installed; gives whether any was not."""
    missing = [tool for tool in tools if shutil.which(tool) is None]
    for tool in missing:
        check(results, f"{tool} (scripts/install-deps.sh)", False)
    return bool(missing)
