#include "containers/Observable.h"

#include "containers/Event.h"
#include "containers/Observer.h"

bool Observable::addObserver(Observer* observer)
{
    return observers.add(observer);
}

void Observable::removeObserver(Observer* observer)
{
    const int index = observers.indexOf(observer);
    if (index >= 0)
        observers.removeAt(index);
}

void Observable::notifyObservers(const Event& event)
{
    // The count is read again before every step, so observers may register or leave meanwhile.
    for (int i = 0; i < observers.getCount(); ++i)
    {
        Event copy(event);
        observers[i]->onObservableEvent(this, copy);
    }
}
